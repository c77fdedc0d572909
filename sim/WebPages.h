// The provider's web pages ("/web/...", "/ork/web/...") and the tutorial
// files the data server hands out: plain generated HTML, GBK.
#pragma once

#include <string>

// The page at the path (query cut off); false when the path is no page.
bool MakeWebPage(const std::string& path, std::string& html);
// A tutorial file by its name ("index.txt" lists the others); false when
// there is none.
bool MakeMediaFile(const std::string& name, std::string& bytes);
