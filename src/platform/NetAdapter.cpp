/*
 * Finds a hardware address through Linux's sysfs, reading one small text file per network
 * interface in name order until one parses.
 */
#include "platform/NetAdapter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

BOOL GetFirstAdapterAddress(BYTE abAddress[6])
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the choice repeatable, so eth0 is tried before
    // wlan0.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "lo") continue;
        std::ifstream in("/sys/class/net/" + name + "/address");
        std::string text;
        if (!std::getline(in, text)) continue;
        unsigned v[6];
        if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) continue;
        if ((v[0] | v[1] | v[2] | v[3] | v[4] | v[5]) == 0) continue;
        // The caller's array is written only here, so it stays untouched on FALSE.
        for (int i = 0; i < 6; ++i) abAddress[i] = static_cast<BYTE>(v[i]);
        return TRUE;
    }
    return FALSE;
}
