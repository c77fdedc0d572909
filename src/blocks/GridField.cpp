/*
 * Holds the column records of the quote lists: their captions, their byte form, the files they are
 * kept in and the default set. Records live in arrays of owned raw pointers, which are filled by
 * loading, copying or building defaults and released by ClearGridFields. In a file each record has
 * four leading bytes before the bytes that ToBytes and FromBytes handle, so loading, saving and
 * renaming all step over them. Captions are kept zero-filled and end in a NUL, which the
 * comparisons and file writes rely on.
 */
#include "blocks/GridField.h"

#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/StoreWatcher.h"
#include "platform/SystemPath.h"

// The initialisers must match OFFERED_FIELD_COUNT: a missing one would silently become 0, which is
// itself an id in this list.
const short g_offeredFields[OFFERED_FIELD_COUNT] = {
    -1, -10, 0, 1, 2, 3, 4, 24, 25, 5, 6, 19, -104, -103, 23, 26,
    -6, 8,  -8, 10, 11, 12, 13, 14, 15, 16, 17, 18, -110, -111, -112, -113,
};

CString CutGbkText(const CString& strText, int nMax)
{
    const int nLength = strText.GetLength();
    if (nLength <= nMax) return strText;
    int i = 0;
    // The walk starts at the front because the second byte of a GBK character can also be 0x81 or
    // above, so the byte at the cut alone does not tell where a character begins. Two double-byte
    // characters cut to 3 bytes leave only the first, 2 bytes long.
    while (i < nMax) {
        const int nStep = static_cast<unsigned char>(strText[i]) >= 0x81 ? 2 : 1;
        if (i + nStep > nMax) break;
        i += nStep;
    }
    return strText.Left(i);
}

CGridField& CGridField::operator=(const CGridField& other)
{
    // Without this test, assigning a record to itself would clear the caption before copying it.
    if (this == &other) return *this;
    m_nFieldId = other.m_nFieldId;
    m_nWidth = other.m_nWidth;
    m_nLeft = other.m_nLeft;
    m_nRight = other.m_nRight;
    m_bShown = other.m_bShown;
    m_bIndicator = other.m_bIndicator;
    // Clearing first leaves zeros behind the text, so no remains of the old caption reach a file,
    // where all 20 bytes are written.
    std::memset(m_szCaption, 0, sizeof(m_szCaption));
    std::memcpy(m_szCaption, other.m_szCaption, strnlen(other.m_szCaption, GRID_CAPTION_SIZE - 1));
    return *this;
}

CString CGridField::GetCaption() const
{
    // The length is bounded by the array, so a caption that fills it without a NUL is still read
    // within its limits.
    return CString(m_szCaption, static_cast<int>(strnlen(m_szCaption, GRID_CAPTION_SIZE)));
}

void CGridField::SetCaption(const CString& strCaption)
{
    const CString strCut = CutGbkText(strCaption, GRID_CAPTION_SIZE - 1);
    std::memset(m_szCaption, 0, sizeof(m_szCaption));
    std::memcpy(m_szCaption, strCut.GetString(), static_cast<size_t>(strCut.GetLength()));
}

CString CGridField::GetTitle() const
{
    // Either the flag or the special id is enough to make the stored caption the title.
    return m_bIndicator || m_nFieldId == GRID_FIELD_INDICATOR ? GetCaption() : GetFieldCaption(m_nFieldId);
}

CString CGridField::GetHeaderTitle() const
{
    if (!m_bIndicator) return GetFieldCaption(m_nFieldId);
    CString strTitle = GetCaption();
    CDataTables& tables = GetDataTables();
    const int nDay = tables.GetLastWholeDay();
    if (nDay > 0 && nDay != tables.GetTradeDateInt()) {
        CString strDay;
        // The day is a number such as 20231229: dividing by 100 and taking the last two digits
        // gives month 12, and the last two digits of the whole give day 29.
        strDay.Format("(%02d-%02d)", nDay / 100 % 100, nDay % 100);
        strTitle += strDay;
    }
    return strTitle;
}

namespace {

void Put16(BYTE* p, int16_t v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

void Put32(BYTE* p, int32_t v)
{
    // The shifts work on the unsigned value, so negative numbers come out in two's complement,
    // lowest byte first, whatever the machine's own byte order.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

int16_t Get16(const BYTE* p)
{
    // The cast restores the sign: -100 is stored as 9C FF, read as 0xFF9C and becomes -100 again.
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

int32_t Get32(const BYTE* p)
{
    // Each byte is widened to unsigned before shifting, since a top byte of 0x80 or more would
    // otherwise run into the sign bit of an int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

// The destination must have room for GRID_FIELD_SIZE bytes. The offsets here are the file layout
// and have to stay equal to those in FromBytes.
void CGridField::ToBytes(BYTE* pDst) const
{
    Put16(pDst, m_nFieldId);
    Put16(pDst + 2, m_nWidth);
    Put16(pDst + 4, m_nLeft);
    Put16(pDst + 6, m_nRight);
    Put32(pDst + 8, m_bShown);
    Put32(pDst + 12, m_bIndicator);
    std::memcpy(pDst + 16, m_szCaption, GRID_CAPTION_SIZE);
}

void CGridField::FromBytes(const BYTE* pSrc)
{
    m_nFieldId = Get16(pSrc);
    m_nWidth = Get16(pSrc + 2);
    m_nLeft = Get16(pSrc + 4);
    m_nRight = Get16(pSrc + 6);
    m_bShown = Get32(pSrc + 8);
    m_bIndicator = Get32(pSrc + 12);
    std::memcpy(m_szCaption, pSrc + 16, GRID_CAPTION_SIZE);
    // A stored caption may use all 20 bytes; its last byte is given up so that the text always
    // ends.
    m_szCaption[GRID_CAPTION_SIZE - 1] = '\0';
}

void ClearGridFields(CGridFieldArray& fields)
{
    // The array owns its records, so any pointer to one of them kept elsewhere is dangling after
    // this.
    for (CGridField* p : fields) delete p;
    fields.clear();
}

void CopyGridFields(CGridFieldArray& dst, const CGridFieldArray& src)
{
    // Copying an array onto itself would first delete the records it is about to read.
    if (&dst == &src) return;
    ClearGridFields(dst);
    dst.reserve(src.size());
    // Each record is duplicated, so both arrays can be cleared on their own; null entries are
    // dropped.
    for (const CGridField* p : src)
        if (p) dst.push_back(new CGridField(*p));
}

BOOL LoadGridFieldFile(const CString& strPath, CGridFieldArray& fields)
{
    std::string bytes;
    // An empty file passes the length test and returns TRUE with no columns added.
    if (!ReadWholeFile(strPath, bytes) || bytes.size() % GRID_FILE_RECORD_SIZE != 0) return FALSE;
    for (size_t at = 0; at + GRID_FILE_RECORD_SIZE <= bytes.size(); at += GRID_FILE_RECORD_SIZE) {
        auto* p = new CGridField;
        // The four leading bytes are skipped unread: in a file of 80 bytes the columns start at 4
        // and 44. The new records belong to the caller's array.
        p->FromBytes(reinterpret_cast<const BYTE*>(bytes.data() + at + 4));
        fields.push_back(p);
    }
    return TRUE;
}

BOOL SaveGridFieldFile(const CString& strPath, const CGridFieldArray& fields)
{
    std::string bytes;
    for (const CGridField* p : fields) {
        // The zeroed buffer supplies the four leading bytes. Entries must not be null here, unlike
        // in CopyGridFields.
        BYTE record[GRID_FILE_RECORD_SIZE] = {};
        p->ToBytes(record + 4);
        bytes.append(reinterpret_cast<const char*>(record), GRID_FILE_RECORD_SIZE);
    }
    MakeSureDirectoryPathExists(strPath);
    return SaveFileAtomically(strPath, bytes);
}

BOOL SaveChosenColumns(const CString& strPath, const CGridFieldArray& fields, const void* pFrom)
{
    if (SaveGridFieldFile(strPath, fields)) {
        // The change is announced only once the file is written, so that a list reading it in
        // response finds the new columns.
        AnnounceStoreChange(STORED_LIST_COLUMNS, strPath, pFrom);
        return TRUE;
    }
    AfxMessageBox(COLUMNS_NOT_KEPT, MB_OK | MB_ICONERROR);
    return FALSE;
}

const char* ListColumnFileName(int nScreenWidth)
{
    switch (nScreenWidth) {
    case 800: return "TVPM800600.dat";
    case 1024: return "TVPM1024768.dat";
    case 1152: return "TVPM1152864.dat";
    // Any other width shares the 1280 file, so a screen 1920 wide uses it too.
    default: return "TVPM12801024.dat";
    }
}

const char* DdeColumnFileName(int nScreenWidth)
{
    switch (nScreenWidth) {
    case 800: return "TVDDE800600.dat";
    case 1024: return "TVDDE1024768.dat";
    case 1152: return "TVDDE1152864.dat";
    default: return "TVDDE12801024.dat";
    }
}

std::vector<CString> ColumnFilePaths()
{
    std::vector<CString> paths;
    // Gives eight paths, the quote list's and then the DDE list's for each width; 1280 reaches the
    // default case of both functions.
    for (const int nWidth : {800, 1024, 1152, 1280})
        for (const char* pszName : {ListColumnFileName(nWidth), DdeColumnFileName(nWidth)})
            paths.push_back(GetAppFolder() + "User\\" + pszName);
    return paths;
}

int RenameIndicatorColumns(const std::string& bytes, const CString& strOld, const CString& strNew, std::string& out,
                           CString* pTooLong)
{
    // On this early return out is left untouched; otherwise it starts as a full copy of the input.
    if (bytes.empty() || bytes.size() % GRID_FILE_RECORD_SIZE != 0) return 0;
    // The hyphen belongs to the prefix, so renaming "MACD" leaves a caption such as "MACD2-DIF"
    // alone.
    const CString strPrefix = strOld + "-";
    out = bytes;
    int nResult = 0;
    for (size_t at = 0; at + GRID_FILE_RECORD_SIZE <= out.size(); at += GRID_FILE_RECORD_SIZE) {
        CGridField field;
        field.FromBytes(reinterpret_cast<const BYTE*>(out.data() + at + 4));
        const CString strCaption = field.GetCaption();
        if (!field.m_bIndicator || strCaption.Left(strPrefix.GetLength()) != strPrefix) continue;
        // Only the old name is cut off and the hyphen stays with the rest: "MACD-DIF" renamed to
        // "KD" gives "KD-DIF".
        const CString strRenamed = strNew + strCaption.Mid(strOld.GetLength());
        if (strRenamed.GetLength() > GRID_CAPTION_SIZE - 1) {
            if (pTooLong) *pTooLong = strRenamed;
            // A name that is too long is refused rather than cut. Earlier records in out may
            // already be renamed by then, so the caller must discard it.
            return -1;
        }
        // Only the caption's bytes change.
        char* pCaption = out.data() + at + 4 + 16;
        // The field is cleared first so that a shorter name leaves no tail of the old one.
        std::memset(pCaption, 0, GRID_CAPTION_SIZE);
        std::memcpy(pCaption, strRenamed.GetString(), static_cast<size_t>(strRenamed.GetLength()));
        nResult = 1;
    }
    return nResult;
}

void BuildDefaultColumns(CGridFieldArray& fields)
{
    static const short kDefault[] = {FIELD_NAME,   FIELD_OPEN, FIELD_LAST,      FIELD_CHANGE,    FIELD_VOLUME,
                                     FIELD_CUR_VOLUME, FIELD_HIGH, FIELD_LOW, FIELD_BID_PRICE, FIELD_ASK_PRICE};
    // Members not set here keep their defaults, so the columns are shown, are not indicators and
    // take their titles from the field id.
    for (short nId : kDefault) {
        auto* p = new CGridField;
        p->m_nFieldId = nId;
        p->m_nWidth = static_cast<int16_t>(GetFieldWidth(nId));
        fields.push_back(p);
    }
}
