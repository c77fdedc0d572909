// Stands in for the message box while it lives: keeps every box shown and
// answers it from a queue, so no test ever blocks on a box.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/MessageBox.h"

namespace testsupport {

class MessageBoxRecorder
{
public:
    struct Box
    {
        CString text;
        CString caption;
        UINT type;
        // The box's time limit in milliseconds (MessageBoxTimeout), 0 for none.
        UINT nTimeout = 0;
    };

    MessageBoxRecorder();
    // Puts the hook back that was installed before.
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // The answer for the next box not yet answered; boxes beyond the queue
    // get their default answer.
    void QueueAnswer(int nAnswer);

    // Copies, safe while other threads show boxes.
    std::vector<Box> Boxes() const;
    std::vector<CString> Texts() const;
    size_t Count() const;
    // TRUE when a box with exactly this text was shown.
    bool Shown(const CString& text) const;
    void Clear();

private:
    // Shared with the hook, so a worker still inside a box when the recorder
    // goes does not touch freed memory.
    struct State
    {
        std::mutex mutex;
        std::vector<Box> boxes;
        std::deque<int> answers;
    };
    std::shared_ptr<State> m_state;
    MessageBoxHook m_previous;
};

}  // namespace testsupport
