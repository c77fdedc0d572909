// The new version the update download leaves in "Update\Update.des", and
// the offer made to the user from it once its files are in place.
#pragma once

#include <cstdint>

#include "platform/CString.h"

// The description record: the rest of the file, if any, is not read.
struct UpdateDescription
{
    char szName[100];  // GBK, ending in NUL when shorter than the field
    float fVersion;
    int32_t nReserved;
    char szText[1024];
};
static_assert(sizeof(UpdateDescription) == 1132, "the description record");

// Reads at most the record's bytes of the file into a zeroed record; FALSE
// when the file cannot be opened.
BOOL ReadUpdateDescription(const CString& strPath, UpdateDescription& desc);

// The version's name as shown: up to its NUL within the field, without the
// half of a double-byte character cut at the field's end (it would take the
// first byte of the text after it).
CString GetUpdateName(const UpdateDescription& desc);

// The question put to the user.
CString FormatUpdateOffer(const UpdateDescription& desc);

// Reads "Update\Update.des" and asks the user; a description that cannot be
// read gives its message. Nothing fetched over plain HTTP is started: on Yes
// the user is told where the files are. TRUE when the user chose to update.
BOOL OfferUpdate();
