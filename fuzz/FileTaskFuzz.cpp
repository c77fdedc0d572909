// One transfer of a resumable file task against a server on loopback whose
// replies the input writes whole (status line, Content-Length,
// Content-Range, body): resumed from a local file of the length the input
// chooses. Whatever the replies, a task that ends complete holds a file of
// exactly the length it reports, a file that was cut or fetched anew never
// keeps bytes beyond it, and a transfer that does not end complete leaves
// the file as it was. A day file taken is whole records, no longer than
// the history kept; a reply announcing more is refused before it is read.
//
// Input: the local file's length (word), its fill byte, then replies: a
// shape byte and a run of bytes.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "ReplyServer.h"
#include "data/BarFile.h"
#include "net/HttpDownloadTask.h"
#include "platform/SystemPath.h"

namespace {

// A reply of the shape the byte chooses; the run is its body, or the whole
// reply as it stands.
std::string Reply(uint8_t byShape, const std::string& run, size_t nLocal)
{
    const std::string len = std::to_string(run.size());
    switch (byShape % 7) {
    case 0: return "HTTP/1.1 200 OK\r\nContent-Length: " + len + "\r\n\r\n" + run;
    case 1: {
        // The rest of the file from the local length, as a resumed reply.
        const size_t nTotal = nLocal + run.size() + byShape / 7;
        return "HTTP/1.1 206 Partial Content\r\nContent-Length: " + len + "\r\nContent-Range: bytes " +
               std::to_string(nLocal) + "-" + std::to_string(nTotal - 1) + "/" + std::to_string(nTotal) + "\r\n\r\n" +
               run;
    }
    case 2: return "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(run.size()) + "\r\n\r\n";
    case 3: return "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    case 4: return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    default: return run;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const size_t nLocal = in.Word() % 20000;
    const char cFill = static_cast<char>(in.Byte());
    std::vector<std::string> replies;
    while (in.Left() > 0 && replies.size() < 4) {
        const uint8_t byShape = in.Byte();
        replies.push_back(Reply(byShape, in.Run(12000), nLocal));
    }

    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    if (nLocal > 0) scratch.Write("Data/task.day", std::string(nLocal, cFill));
    fuzz::GetReplyServer().SetReplies(std::move(replies));

    auto pTask = std::make_shared<CHttpDownloadTask>();
    pTask->m_nKind = TASK_SH_DAY;
    pTask->SetName("task.day");
    CString strUrl;
    strUrl.Format("127.0.0.1:%d/SHDay/task.day", fuzz::GetReplyServer().Port());
    pTask->SetUrl(strUrl);
    pTask->SetLocalPath(GetAppFolder() + "Data\\task.day");
    pTask->m_nOffset = static_cast<LONGLONG>(nLocal);
    pTask->m_session.SetConnectRetries(0);
    pTask->m_nRun = 1;
    pTask->m_bThread = 1;
    FileTaskThreadProc(pTask, 1);

    struct stat st = {};
    const bool bThere = ::stat(scratch.File("Data/task.day").c_str(), &st) == 0;
    const long long nSize = bThere ? static_cast<long long>(st.st_size) : 0;
    fuzz::FuzzCheck(pTask->m_bThread.load() == 0, "a transfer that ended clears its thread");
    const LONGLONG nOffset = pTask->m_nOffset.load(), nLength = pTask->m_nLength.load();
    fuzz::FuzzCheck(nOffset >= 0 && (nLength == 0 || nOffset <= nLength), "the offset stays within the length");
    if (pTask->m_nState.load() == TASK_DONE) {
        fuzz::FuzzCheck(nSize == pTask->m_nLength.load(), "a complete file is as long as the server's");
        fuzz::FuzzCheck(nSize % sizeof(BarFileRecord) == 0 &&
                            nSize <= CHttpDownloadTask::MaxLength(TASK_SH_DAY, "task.day"),
                        "a day file taken is whole records, no more than are kept");
        fuzz::FuzzCheck(!pTask->m_bPartFile.load(), "a complete file has replaced its part file");
    } else {
        fuzz::FuzzCheck(nSize == static_cast<long long>(nLocal) &&
                            scratch.Read("Data/task.day") == std::string(nLocal, cFill),
                        "an unfinished transfer leaves the file as it was");
    }
    pTask->RemovePartFile();
    fuzz::FuzzCheck(scratch.Files().size() == (bThere ? 1u : 0u), "nothing is left beside the file");
    return 0;
}
