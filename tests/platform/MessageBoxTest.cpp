/*
 * Checks what the message box calls answer when nobody is there to click. With no hook set, the
 * type's default button answers; with a recorder in place, the next queued answer does, and the
 * box is kept for inspection. The hook and the application's caption outlive a single test, so the
 * tests that set them put the hook back or empty the caption at the end, while a recorder gives
 * way to the hook before it when its scope ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "MessageBoxRecorder.h"
#include "platform/MessageBox.h"

using testsupport::MessageBoxRecorder;

TEST(MessageBoxTest, WithoutAHookTheDefaultButtonAnswers)
{
    MessageBoxHook saved = SetMessageBoxHook(nullptr);
    struct Row
    {
        UINT type;
        int answer;
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 count along the buttons of the type: the second of MB_YESNO
    // is No, the third of MB_YESNOCANCEL is Cancel.
    const Row rows[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first one
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(MessageBox("text", "caption", r.type), r.answer) << std::hex << r.type;
        EXPECT_EQ(AfxMessageBox("text", r.type), r.answer) << std::hex << r.type;
    }
    SetMessageBoxHook(std::move(saved));
}

TEST(MessageBoxTest, RecorderKeepsBoxesAndAnswersFromItsQueue)
{
    SetMessageBoxCaption("TVORK");
    MessageBoxRecorder rec;
    // Answers leave the queue in the order they went in, whichever of the two calls asks: No goes
    // to the first box, Cancel to the second.
    rec.QueueAnswer(IDNO);
    rec.QueueAnswer(IDCANCEL);
    EXPECT_EQ(AfxMessageBox("请先登录!", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox("保存修改?", "标题", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("done"), IDOK);  // queue empty: the default answer
    // A box without a caption of its own carries the application's.
    MessageBox("no caption", "", MB_OK);

    auto boxes = rec.Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "请先登录!");
    EXPECT_EQ(boxes[0].caption, "TVORK");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(boxes[1].caption, "标题");
    EXPECT_TRUE(rec.Shown("请先登录!"));
    // Shown compares the whole text: without the closing exclamation mark it finds nothing.
    EXPECT_FALSE(rec.Shown("请先登录"));
    EXPECT_EQ(boxes[3].caption, "TVORK");
    EXPECT_EQ(rec.Texts(), (std::vector<CString>{"请先登录!", "保存修改?", "done", "no caption"}));
    rec.Clear();
    EXPECT_EQ(rec.Count(), 0u);
    SetMessageBoxCaption("");
}

TEST(MessageBoxTest, RecordersNestAndRestoreTheHookBefore)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        AfxMessageBox("inner");
        EXPECT_EQ(inner.Count(), 1u);
    }
    // The inner recorder is gone by now, so this box must reach the outer one, which in turn must
    // not have seen the inner box.
    AfxMessageBox("outer");
    EXPECT_EQ(outer.Texts(), std::vector<CString>{"outer"});
}

TEST(MessageBoxTest, RecorderTakesBoxesFromManyThreads)
{
    MessageBoxRecorder rec;
    for (int i = 0; i < 100; ++i) rec.QueueAnswer(IDNO);
    std::vector<std::thread> threads;
    std::atomic<int> nos{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&nos] {
            for (int i = 0; i < 50; ++i)
                if (AfxMessageBox("worker", MB_YESNO) == IDNO) ++nos;
        });
    }
    for (auto& th : threads) th.join();
    // 8 threads with 50 boxes each make 400. Only 100 No answers were queued, so the other 300
    // boxes get the default Yes; exactly 100 No means that no answer was lost or given twice.
    EXPECT_EQ(rec.Count(), 400u);
    EXPECT_EQ(nos.load(), 100);
}
