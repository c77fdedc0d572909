/*
 * Converts a whole file to or from gzip by way of a temporary file. SwapSize opens both files and
 * hands them to the Convert of the concrete class, which passes the data through zlib in
 * fixed-size chunks, so the buffers do not grow with the file. Convert reports failure as FALSE
 * with a text; SwapSize turns that into a CZipException once the files are closed and the
 * temporary one is deleted.
 */
#include "platform/Zip.h"

#include <zlib.h>

#include <vector>

#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

constexpr UINT kChunk = 64 * 1024;

}  // namespace

void CMamaZip::SwapSize(const CString& strTarget)
{
    if (m_strSource.IsEmpty() || strTarget.IsEmpty())
        throw CZipException("No file name given");

    CFile src;
    if (!src.Open(m_strSource, CFile::modeRead))
        throw CZipException("Cannot open the file " + m_strSource);

    // Written beside the target and renamed over it, so a failure never
    // leaves a half-written target behind.
    const CString strTemp = strTarget + ".ziptmp";
    CFile dst;
    if (!dst.Open(strTemp, CFile::modeCreate | CFile::modeWrite))
        throw CZipException("Cannot create the file " + strTemp);

    CString strError;
    BOOL bOk = Convert(src, dst, strError);
    // A failed flush counts as a failed conversion, so it is noticed while the old target is still
    // in place.
    if (bOk && !dst.Flush()) {
        strError = "Cannot write the file " + strTemp;
        bOk = FALSE;
    }
    dst.Close();
    src.Close();
    if (bOk && !MoveFileReplace(strTemp, strTarget)) {
        strError = "Cannot replace the file " + strTarget;
        bOk = FALSE;
    }
    if (!bOk) {
        DeleteFile(strTemp);
        throw CZipException(strError);
    }
}

BOOL CZip::Convert(CFile& src, CFile& dst, CString& strError)
{
    z_stream zs = {};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        strError = "Cannot start the compressor";
        return FALSE;
    }
    std::vector<BYTE> in(kChunk), out(kChunk);
    BOOL bOk = TRUE;
    int flush = Z_NO_FLUSH;
    do {
        const UINT nRead = src.Read(in.data(), kChunk);
        // A short read marks the end of the source. A file of exactly 65536 bytes gives one full
        // read with Z_NO_FLUSH, then a read of 0 bytes with Z_FINISH.
        flush = nRead < kChunk ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = in.data();
        zs.avail_in = nRead;
        // A full output buffer means deflate may hold more, so it runs again on the same input
        // before new data is read.
        do {
            zs.next_out = out.data();
            zs.avail_out = kChunk;
            deflate(&zs, flush);
            const UINT nHave = kChunk - zs.avail_out;
            if (nHave && !dst.Write(out.data(), nHave)) {
                strError = "Cannot write the compressed file";
                bOk = FALSE;
            }
        } while (bOk && zs.avail_out == 0);
    } while (bOk && flush != Z_FINISH);
    deflateEnd(&zs);
    return bOk;
}

BOOL CUnzip::Convert(CFile& src, CFile& dst, CString& strError)
{
    z_stream zs = {};
    // 15 + 32: the window size of deflate, with a gzip or zlib header detected.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        strError = "Cannot start the decompressor";
        return FALSE;
    }
    std::vector<BYTE> in(kChunk), out(kChunk);
    BOOL bOk = TRUE;
    bool bEnded = false;   // the current stream is complete
    bool bAnyData = false;
    bool bOutputFull = false;  // inflate may hold more output for the same input
    ULONGLONG nTotal = 0;
    for (;;) {
        // After a full output buffer inflate is called again even without input, to drain what it
        // still holds.
        if (zs.avail_in == 0 && (bEnded || !bOutputFull)) {
            const UINT nRead = src.Read(in.data(), kChunk);
            if (nRead == 0)
                break;
            zs.next_in = in.data();
            zs.avail_in = nRead;
            bAnyData = true;
        }
        if (bEnded) {
            // Further gzip members follow (as "cat a.gz b.gz" makes).
            inflateReset(&zs);
            bEnded = false;
        }
        zs.next_out = out.data();
        zs.avail_out = kChunk;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const UINT nHave = kChunk - zs.avail_out;
        bOutputFull = zs.avail_out == 0;
        nTotal += nHave;
        // Tested before the write and summed over all members: with a limit of 100000, the first
        // 65536 bytes are written, and a second full chunk (131072) fails.
        if (m_nMaxOutput && nTotal > m_nMaxOutput) {
            strError.Format("Decompressed data exceeds %llu bytes", static_cast<unsigned long long>(m_nMaxOutput));
            bOk = FALSE;
            break;
        }
        if (nHave && !dst.Write(out.data(), nHave)) {
            strError = "Cannot write the decompressed file";
            bOk = FALSE;
            break;
        }
        // Z_BUF_ERROR with no input and no output is no damage: the previous call had filled the
        // buffer exactly and nothing was left to drain.
        if (ret == Z_STREAM_END) {
            bEnded = true;
            bOutputFull = false;
        } else if (ret != Z_OK && !(ret == Z_BUF_ERROR && nHave == 0 && zs.avail_in == 0)) {
            strError.Format("Compressed data is damaged (%s)", zs.msg ? zs.msg : "error");
            bOk = FALSE;
            break;
        }
    }
    // Input may run out only between streams.
    if (bOk && !bEnded) {
        strError = bAnyData ? "Compressed data ends early" : "The compressed file is empty";
        bOk = FALSE;
    }
    inflateEnd(&zs);
    return bOk;
}
