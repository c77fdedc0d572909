// What a user's work in 除权管理 leaves in the ex-rights table, kept apart
// from the code under test: the server's events, and per key (a date, or a
// stock and a date) the user's last word on it, values or the deletion of
// the server's event there, which stands whatever the server sends later.
// The merge tests and the ex-rights fuzz target check the table against it.
#pragma once

#include <map>
#include <optional>

template <class Key, class Value>
struct ExRightUserModel
{
    using Rows = std::map<Key, Value>;
    Rows server;
    std::map<Key, std::optional<Value>> user;

    Rows Table() const
    {
        Rows rows;
        for (const auto& [key, v] : server)
            if (!user.count(key)) rows[key] = v;
        for (const auto& [key, v] : user)
            if (v) rows[key] = *v;
        return rows;
    }
    // The user turned the rows shown into those left.
    void Visit(const Rows& shown, const Rows& left)
    {
        for (const auto& [key, v] : shown) {
            if (left.count(key)) continue;
            // The user's own record deleted is gone; a server event deleted
            // stays deleted.
            if (server.count(key)) user[key] = std::nullopt;
            else user.erase(key);
        }
        for (const auto& [key, v] : left) {
            const auto it = shown.find(key);
            if (it == shown.end() || it->second != v) user[key] = v;
        }
    }
};
