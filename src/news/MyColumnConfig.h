// The custom news column's exchange with the provider's web server: the
// user's saved configuration (which columns the user's news list and each
// custom column of the personal page hold) and the request that stores a
// column chosen for a custom column.
#pragma once

#include <string>
#include <vector>

#include "news/NewsTags.h"
#include "platform/CString.h"

// The local copy of the user's configuration (application folder relative).
constexpr char MY_COLUMN_CONFIG_LOCAL[] = "Group\\xml\\myZx.xml";
// The URL-list entry of the choice request's template and the literal of
// the template that the filled query replaces.
constexpr char MY_COLUMN_URL_NAME[] = "定制栏目";
constexpr char MY_COLUMN_QUERY_LITERAL[] = "Tags=&UserName=&ClassID=";

// The configuration's address on the web server for the user.
CString MyColumnConfigAddress(const CString& strServer, const CString& strUser);

// The id list of a configuration document: in mode 1 the text of
// NewsList/ClassIDList, in mode 0 that of NewsConfig/TagsNN, NN the tag
// string's leading digits as two digits at least. FALSE when the text is
// no XML document; a missing element leaves strIds as it was.
BOOL ReadMyColumnIds(const std::string& xml, int nMode, const CString& strTagId, CString& strIds);

// Marks the tags whose id is one of the list's whole numbers; the others'
// flags are kept.
void MarkTagsByIdList(std::vector<F9TagItem>& tags, const CString& strIds);

// The choice request's address: the template with its literal replaced by
// the filled query, or the default page of the server when the template is
// empty. The tag string and the user name are percent-encoded.
CString MyColumnChoiceAddress(const CString& strTemplate, const CString& strServer, const CString& strTag,
                              const CString& strUser, int nClassId);
// Splits a choice address at its first "/web": the host is the part before
// it less the scheme, the path the rest; without "/web" the host is empty
// and the path the whole address.
void SplitChoiceAddress(const CString& strAddress, CString& strHost, CString& strPath);
// The reply that means the server stored the choice.
BOOL IsChoiceAccepted(const std::string& reply);
