// The files of the news home page on the web-service host: the hot keywords
// ("hotkey.xml", words that occur in the news-column headlines) and the
// add-to-favourites call, which answers "ok".
#pragma once

#include <string>

#include "HttpContent.h"

bool NewsHomeWebFile(const std::string& path, SimHttpReply& reply);
