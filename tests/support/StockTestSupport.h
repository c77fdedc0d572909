// Stock records for tests.
#pragma once

class CGoods;

namespace testsupport {

// A stock record of that full code and name (its first 8 bytes), with its
// type mask, put into the stock table; the record (the table keeps it), or
// NULL when the table refused it (the record is then deleted).
CGoods* AddStock(int nFullCode, const char* pszName);

}  // namespace testsupport
