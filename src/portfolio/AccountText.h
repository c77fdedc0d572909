// The text form of an account: one tab-separated line per record, written by
// the export and read back by the import. After the fields of the plain
// format a line carries, each as a label, a number and a unit, what those
// fields round or leave out: a trade's tax rate and handling fee, the shares
// a rights issue took, and any time, price, rate or amount the plain fields
// would not give back exactly; and last the field "完" that closes the line,
// which a line cut short lacks. A remark holding " )" shows it full width in
// its "( remark )" field, so that no cut inside the field closes it, and
// follows as typed among the added fields. A reader of the plain format
// ignores them; a plain line imports as before.
#pragma once

#include <string>
#include <vector>

#include "portfolio/AccountFile.h"

// The line of one record (ended by "\r\n"), with the stock's name; empty for
// a record type outside 1 to 7.
CString FormatAccountLine(const AccountRecord& rec, const CString& strName);
// The record of one line (the line end removed); FALSE for a line whose
// operation word is none of the seven, whose date does not hold three
// numbers or is a day the record cannot hold, that was cut short (its
// figure fields missing, its last figure or remark unclosed, added fields
// without the closing field, which a trade's or rights issue's line written
// before it may lack when it ends in the fields it always carries) or whose
// added fields cannot be read. A plain
// line may end at its last figure (an empty remark); its buys and sells take
// the tax rate and handling charge of the current settings.
BOOL ParseAccountLine(const CString& strLine, AccountRecord& rec);

// The lines of a text that were neither blank nor a record.
struct AccountTextDamage
{
    int nLines = 0;
    int nFirstLine = 0;  // counted from 1
};
// Every record of a text, in line order. A last line the text ends inside
// was cut short: in a text of closed lines it is counted when it is not
// closed, even if it reads as a whole plain line.
std::vector<AccountRecord> ParseAccountText(const std::string& text, AccountTextDamage* pDamage = nullptr);
