// What the client's web windows load from the provider's servers: the
// user's custom news-column configuration and the request that stores a
// choice, the page with the client's keyword links, the expert consultation
// site (menu and content pages) and the stock server's mini page. Pages are
// GBK HTML; the configurations are kept per user for the simulator's life.
#pragma once

#include <string>
#include <vector>

#include "HttpContent.h"

class CSimNewsCatalog;

// The reply for a request target ("/path?query"); false for other paths.
// strSelf is the server's own base address; the keyword page links a
// headline of the news catalogue.
bool WebWindowReply(const std::string& target, const std::string& strSelf, const CSimNewsCatalog& news,
                    SimHttpReply& reply);
