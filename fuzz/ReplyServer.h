// A server on loopback for the targets that fetch over HTTP: each request
// gets the next reply the input made, then the connection closes.
#pragma once

#include "FuzzTarget.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fuzz {

// Answers the requests of one input in turn; a request past the last reply
// gets a 404.
class ReplyServer
{
public:
    ReplyServer()
    {
        m_listen = ListenOnLoopback(m_nPort, false);
        std::thread([this] { Serve(); }).detach();
    }

    int Port() const { return m_nPort; }

    void SetReplies(std::vector<std::string> replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies = std::move(replies);
        m_nNext = 0;
    }

private:
    void Serve()
    {
        for (;;) {
            const int s = accept(m_listen, nullptr, nullptr);
            if (s < 0) continue;
            // The request's head; its bytes do not matter.
            std::string head;
            char buf[2048];
            while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
                const ssize_t n = recv(s, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                reply = m_nNext < m_replies.size() ? m_replies[m_nNext++]
                                                   : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            }
            for (size_t at = 0; at < reply.size();) {
                const ssize_t n = send(s, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            // The end of the reply is the end of the connection.
            shutdown(s, SHUT_WR);
            close(s);
        }
    }

    int m_listen = -1;
    int m_nPort = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_replies;
    size_t m_nNext = 0;
};

// The one server of the process, made on first use.
inline ReplyServer& GetReplyServer()
{
    static ReplyServer* p = new ReplyServer;
    return *p;
}

}  // namespace fuzz
