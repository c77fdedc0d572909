// The provider's web pages ("/web/...", "/ork/web/...") and the tutorial
// files the data server hands out: generated HTML, GBK.
#pragma once

#include <string>

class CSimNewsCatalog;

// The page at the path (query cut off), listing the headlines of its news
// columns as links to the client's news viewer; false when the path is no
// page.
bool MakeWebPage(const std::string& path, const CSimNewsCatalog& news, std::string& html);
// The site's page for a missing page under "/web/" or "/ork/web/" (sent
// with status 404); false for other paths.
bool MakeMissingWebPage(const std::string& path, std::string& html);
// A tutorial file by its name ("index.txt" lists the others); false when
// there is none.
bool MakeMediaFile(const std::string& name, std::string& bytes);
