// The data tree that the file targets read: a scratch application folder with
// the market folders and one stock record whose files the input fills.
#pragma once

#include "FuzzTarget.h"
#include "data/Goods.h"

namespace fuzz {

// Empties the scratch folder, makes the data tree's folders and points the
// record (Shenzhen 000002) at it.
void ResetDataTree(CGoods& goods);
// Writes bytes to a system path under the application folder.
void WriteSystemFile(const CString& strPath, std::string_view bytes);
// Sets the trading date the loaders and merges read.
void SetTradeDate(int nTradeDate);
// The stock of the full code in the application's table, added with the
// name when missing; NULL when it cannot be added.
CGoods* EnsureStock(int nFullCode, const char* pszName);

}  // namespace fuzz
