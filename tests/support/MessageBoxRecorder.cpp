/*
 * Installs a hook in place of the message box that notes each call and answers it from a queue
 * filled beforehand. The hook and the accessors work on one State under its mutex. The destructor
 * reinstates the hook found at construction, so nested recorders must go in reverse order of their
 * making.
 */
#include "MessageBoxRecorder.h"

namespace testsupport {

MessageBoxRecorder::MessageBoxRecorder() : m_state(std::make_shared<State>())
{
    m_previous = SetMessageBoxHook([state = m_state](const CString& text, const CString& caption, UINT type) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->boxes.push_back({text, caption, type, GetMessageBoxTimeout()});
        if (state->answers.empty()) return GetDefaultMessageBoxAnswer(type);
        int answer = state->answers.front();
        state->answers.pop_front();
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(std::move(m_previous)); }

void MessageBoxRecorder::QueueAnswer(int nAnswer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answers.push_back(nAnswer);
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::Boxes() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->boxes;
}

std::vector<CString> MessageBoxRecorder::Texts() const
{
    std::vector<CString> texts;
    // Boxes() takes the lock and hands back a copy; locking here as well would deadlock, since
    // std::mutex is not recursive.
    for (const auto& b : Boxes()) texts.push_back(b.text);
    return texts;
}

size_t MessageBoxRecorder::Count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->boxes.size();
}

bool MessageBoxRecorder::Shown(const CString& text) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (const auto& b : m_state->boxes)
        if (b.text == text) return true;
    return false;
}

void MessageBoxRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->boxes.clear();
    // Answers not yet used go too, so none queued earlier reaches a later box.
    m_state->answers.clear();
}

}  // namespace testsupport
