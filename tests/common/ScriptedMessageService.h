#pragma once
// A message service for tests: records every message and answers with the
// results queued by the test, or with the message's default button when the
// queue is empty. It installs itself for its lifetime and restores the
// previous service when it goes.
//
//   ScriptedMessageService messages;
//   messages.Answer(mrNo);
//   ... code that asks ...
//   ASSERT_EQ(messages.Count(), 1);
//   EXPECT_EQ(messages.Last().Caption, u"Подтвердите"_s);

#include "core/MessageService.h"

#include <deque>
#include <vector>

class ScriptedMessageService final : public TMessageService
{
public:
    ScriptedMessageService() : m_previous(InstallMessageService(this)) {}
    ~ScriptedMessageService() override { InstallMessageService(m_previous); }
    ScriptedMessageService(const ScriptedMessageService &) = delete;
    ScriptedMessageService &operator=(const ScriptedMessageService &) = delete;

    // Queues the result of the next question.
    void Answer(int result) { m_answers.push_back(result); }

    int Show(const TMessageRequest &request) override
    {
        m_messages.push_back(request);
        if (m_answers.empty()) {
            ++m_unscripted;
            return DefaultMessageResult(request);
        }
        const int result = m_answers.front();
        m_answers.pop_front();
        return result;
    }

    const std::vector<TMessageRequest> &Messages() const { return m_messages; }
    int Count() const { return int(m_messages.size()); }
    const TMessageRequest &Last() const { return m_messages.back(); }
    // Messages answered without a queued result (questions a test did not expect).
    int Unscripted() const { return m_unscripted; }
    int PendingAnswers() const { return int(m_answers.size()); }
    void Clear()
    {
        m_messages.clear();
        m_answers.clear();
        m_unscripted = 0;
    }

private:
    TMessageService *m_previous = nullptr;
    std::vector<TMessageRequest> m_messages;
    std::deque<int> m_answers;
    int m_unscripted = 0;
};
