// The formula platform and the formula editor run modally under the
// offscreen platform on a formula list of the test's own, driven from the
// dialog-shown hook; exchange files through the file-dialog hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "AppFolderFixture.h"
#include "MessageBoxRecorder.h"
#include "TestSupport.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "dialogs/SmallDlgs.h"
#include "formula_ui/FormulaEditDlg.h"
#include "formula_ui/FormulaPlatformDlg.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"

using testsupport::U8;

namespace {

CIndicatorDef* MakeDef(const char* name, const char* desc, const char* line, BYTE bStored = 1)
{
    auto* def = new CIndicatorDef;
    def->m_strName = name;
    def->m_strDesc = desc;
    def->AddLine(name, line);
    def->AddLine("TMP", "CLOSE", LINE_STYLE_HIDDEN);
    def->m_bStored = bStored;
    return def;
}

// A picture file, as a user might rename to an indicator file: a PNG of 8 x 8
// grey pixels with a comment of 0xFF bytes before them. Read as an indicator
// file, its signature is a name with control characters ("\x89PNG\r\n\x1a\n")
// and the comment's bytes are negative counts, so the record reads whole.
std::string PictureFile()
{
    auto crc32 = [](const std::string& bytes) {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : bytes) {
            crc ^= c;
            for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& kind, const std::string& data) {
        return be32(static_cast<uint32_t>(data.size())) + kind + data + be32(crc32(kind + data));
    };
    const std::string header = be32(8) + be32(8) + std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey
    std::string pixels;
    for (int row = 0; row < 8; row++) pixels += std::string(1, '\0') + std::string(8, '\x80');
    const QByteArray packed = qCompress(QByteArray(pixels.data(), static_cast<qsizetype>(pixels.size())));
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("tEXt", std::string("Comment", 8) + std::string(200, '\xFF')) +
           chunk("IDAT", std::string(packed.constData() + 4, static_cast<size_t>(packed.size() - 4))) +
           chunk("IEND", "");
}

class FormulaPlatformDlgTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        m_list.AddFormula(MakeDef("AAA", "甲", "CLOSE"));
        m_list.AddFormula(MakeDef("BBB", "乙", "OPEN"));
        m_list.AddFormula(MakeDef("XDT", "built in", "HIGH", 0));
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        SetFileDialogHook(nullptr);
        AppFolderTest::TearDown();
    }

    // Runs the platform; the editor and the export dialog go to `nested`.
    int Run(const std::function<void(CFormulaPlatformDlg*)>& steps,
            const std::function<void(CDialog*)>& nested = nullptr)
    {
        CFormulaPlatformDlg dlg(nullptr, &m_list);
        SetDialogShownHook([&](CDialog* p) {
            if (p != &dlg) {
                if (nested) nested(p);
                if (p->GetResult() == 0) p->EndDialog(IDCANCEL);
                return;
            }
            QApplication::processEvents();
            steps(&dlg);
            if (dlg.GetResult() == 0) dlg.EndDialog(IDOK);
        });
        const int result = dlg.DoModal();
        SetDialogShownHook(nullptr);
        return result;
    }

    static void Press(CDialog* p, int nId) { static_cast<CButton*>(p->GetDlgItem(nId))->Click(); }
    // For the editor's dialog-shown hook: on the editor itself, types its
    // name, adds a line and confirms; on the line's expression dialog, types
    // the line's name. The expression dialog, else NULL.
    static CExpressionDlg* NameAndAddALine(CDialog* p, CFormulaEditDlg& dlg, const QString& name,
                                           const QString& lineName)
    {
        if (p == &dlg) {
            QTest::keyClicks(dlg.GetDlgItem(CFormulaEditDlg::IDC_NAME)->m_hWnd, name);
            Press(p, CFormulaEditDlg::IDC_LINE_ADD);
            Press(p, IDOK);
            return nullptr;
        }
        auto* e = dynamic_cast<CExpressionDlg*>(p);
        if (e) QTest::keyClicks(e->GetDlgItem(CExpressionDlg::IDC_NAME)->m_hWnd, lineName);
        return e;
    }
    static void Select(CFormulaPlatformDlg* p, int nRow)
    {
        p->m_list.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        QApplication::processEvents();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int k = 0; k < m_list.GetCount(); ++k) names.push_back(U8(m_list.GetAt(k)->m_strName));
        return names;
    }

    CFormulaList m_list;
};

}  // namespace

// The platform opens with its first row selected and that indicator's lines
// shown; the buttons act on the row shown selected.
TEST_F(FormulaPlatformDlgTest, TheFirstRowOpensSelectedWithItsLinesShown)
{
    Run([&](CFormulaPlatformDlg* p) {
        EXPECT_EQ(p->m_list.GetItemCount(), 3);
        EXPECT_EQ(U8(p->m_list.GetItemText(1, 1)), U8("乙"));
        EXPECT_EQ(p->m_nSel, 0);
        EXPECT_EQ(p->m_list.GetNextItem(-1, LVNI_SELECTED), 0);
        EXPECT_EQ(p->m_list.GetNextItem(-1, LVNI_FOCUSED), 0);
        EXPECT_EQ(U8(p->m_edLines.GetWindowText()), "AAA = CLOSE\r\nTMP : CLOSE\r\n");
        Select(p, 1);
        EXPECT_EQ(p->m_nSel, 1);
        EXPECT_EQ(U8(p->m_edLines.GetWindowText()), "BBB = OPEN\r\nTMP : CLOSE\r\n");
        Select(p, 2);  // built-in: no lines shown
        EXPECT_EQ(U8(p->m_edLines.GetWindowText()), "");
        Select(p, 0);
        Press(p, CFormulaPlatformDlg::IDC_DELETE);
        EXPECT_EQ(Names(), (std::vector<std::string>{"BBB", "XDT"}));
        // The selection number stays and now names the next indicator.
        EXPECT_EQ(p->m_list.GetNextItem(-1, LVNI_SELECTED), 0);
        EXPECT_EQ(U8(p->m_edLines.GetWindowText()), "BBB = OPEN\r\nTMP : CLOSE\r\n");
    });
    // Deleting right after opening takes the first row, the one shown selected.
    Run([&](CFormulaPlatformDlg* p) { Press(p, CFormulaPlatformDlg::IDC_DELETE); });
    EXPECT_EQ(Names(), (std::vector<std::string>{"XDT"}));
}

TEST_F(FormulaPlatformDlgTest, AddingAndModifyingThroughTheEditor)
{
    testsupport::MessageBoxRecorder boxes;
    std::string editing;
    Run(
        [&](CFormulaPlatformDlg* p) {
            editing = "new";
            Press(p, CFormulaPlatformDlg::IDC_ADD);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "CCC", "XDT"}));
            EXPECT_EQ(p->m_nSel, 2);
            EXPECT_EQ(U8(m_list.FindFormula("CCC")->m_strDesc), U8("丙"));
            EXPECT_EQ(m_list.FindFormula("CCC")->m_bOverlay, 1);

            // Adding a name the list holds is refused with the editor open
            // (cancelled here): the list does not change.
            Press(p, CFormulaPlatformDlg::IDC_ADD);
            EXPECT_EQ(m_list.GetCount(), 4);
            EXPECT_TRUE(boxes.Shown("指标“AAA”已经存在,请换一个名称!"));
            boxes.Clear();

            // Renaming AAA to BBB is refused and AAA stays as it was.
            Select(p, 0);
            editing = "rename to BBB";
            Press(p, CFormulaPlatformDlg::IDC_MODIFY);
            EXPECT_TRUE(boxes.Shown("指标“BBB”已经存在,请换一个名称!"));
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "CCC", "XDT"}));
            EXPECT_EQ(U8(m_list.FindFormula("AAA")->m_strDesc), U8("甲"));

            // Renaming to a free name moves it to its sorted place.
            editing = "rename to ZZZ";
            Press(p, CFormulaPlatformDlg::IDC_MODIFY);
            EXPECT_EQ(Names(), (std::vector<std::string>{"BBB", "CCC", "XDT", "ZZZ"}));
            EXPECT_EQ(p->m_nSel, 3);
            ASSERT_NE(m_list.FindFormula("ZZZ"), nullptr);
            EXPECT_EQ(m_list.FindFormula("ZZZ")->m_lines.size(), 2u);
        },
        [&](CDialog* pNested) {
            auto* pEdit = dynamic_cast<CFormulaEditDlg*>(pNested);
            ASSERT_NE(pEdit, nullptr);
            if (editing == "new") {
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("CCC");
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->SetWindowText("丙");
                static_cast<CButton*>(pEdit->GetDlgItem(CFormulaEditDlg::IDC_OVERLAY))->SetCheck(1);
                pEdit->m_def.AddLine("CCC", "CLOSE");
                editing = "duplicate";
            } else if (editing == "duplicate") {
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("AAA");
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->SetWindowText("typed");
                Press(pEdit, IDOK);
                // Still open, with what was typed.
                EXPECT_EQ(pEdit->GetResult(), 0);
                EXPECT_EQ(U8(pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->GetWindowText()), "typed");
                return;
            } else if (editing == "rename to BBB") {
                EXPECT_EQ(U8(pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->GetWindowText()), "AAA");
                EXPECT_EQ(pEdit->m_lcLines.GetItemCount(), 2);
                EXPECT_EQ(U8(pEdit->m_lcLines.GetItemText(0, 1)), "= CLOSE");
                EXPECT_EQ(U8(pEdit->m_lcLines.GetItemText(1, 1)), ": CLOSE");
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("BBB");
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->SetWindowText("changed");
                Press(pEdit, IDOK);
                EXPECT_EQ(pEdit->GetResult(), 0);
                return;
            } else {
                pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("ZZZ");
            }
            Press(pEdit, IDOK);
        });
}

TEST_F(FormulaPlatformDlgTest, ExportSkipsBuiltInsAndImportReplacesByName)
{
    testsupport::MessageBoxRecorder boxes;
    const CString file = GetAppFolder() + "out.ind";
    std::string step;
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = file;
        return IDOK;
    });
    Run(
        [&](CFormulaPlatformDlg* p) {
            step = "built-in only";
            Press(p, CFormulaPlatformDlg::IDC_EXPORT);
            EXPECT_TRUE(boxes.Shown("请选择要导出的指标!"));
            EXPECT_FALSE(FileExists(file));
            step = "all";
            Press(p, CFormulaPlatformDlg::IDC_EXPORT);
            ASSERT_TRUE(FileExists(file));

            // Change AAA, then import: the file's AAA replaces it.
            m_list.FindFormula("AAA")->m_strDesc = "changed";
            m_list.RemoveFormula("BBB");
            Press(p, CFormulaPlatformDlg::IDC_IMPORT);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "XDT"}));
            EXPECT_EQ(U8(m_list.FindFormula("AAA")->m_strDesc), U8("甲"));
            EXPECT_EQ(m_list.FindFormula("BBB")->m_bStored, 1);
            EXPECT_EQ(p->m_list.GetItemCount(), 3);
        },
        [&](CDialog* pNested) {
            auto* pExport = dynamic_cast<CIndicatorExportDlg*>(pNested);
            ASSERT_NE(pExport, nullptr);
            ASSERT_EQ(pExport->m_lbNames.GetCount(), 3);
            if (step == "built-in only") {
                pExport->m_lbNames.SetSel(2, TRUE);  // XDT
                Press(pExport, IDOK);
                EXPECT_EQ(pExport->GetResult(), 0);  // stays open
            } else {
                Press(pExport, CIndicatorExportDlg::IDC_SELECT_ALL);
                Press(pExport, IDOK);
                EXPECT_EQ(pExport->GetResult(), IDOK);
            }
        });
    // The exported file holds the two stored indicators only.
    std::vector<std::unique_ptr<CIndicatorDef>> defs;
    ASSERT_TRUE(ReadIndicatorFile(file, defs));
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(U8(defs[0]->m_strName), "AAA");
    EXPECT_EQ(U8(defs[1]->m_strName), "BBB");
}

// An export that cannot be written (full disk, read-only file chosen) says
// so; the file chosen keeps what it held.
TEST_F(FormulaPlatformDlgTest, AnExportThatCannotBeWrittenSaysSo)
{
    const CString file = GetAppFolder() + "out.ind";
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = file;
        return IDOK;
    });
    for (WriteFault fault : AllWriteFaults()) {
        SCOPED_TRACE(WriteFaultName(fault));
        testsupport::WriteFileBytes(ToRealPath(file), "old");
        testsupport::MessageBoxRecorder boxes;
        Run([&](CFormulaPlatformDlg* p) {
                ScopedWriteFault failing(fault, ToRealPath(file));
                Press(p, CFormulaPlatformDlg::IDC_EXPORT);
            },
            [&](CDialog* pNested) {
                auto* pExport = dynamic_cast<CIndicatorExportDlg*>(pNested);
                ASSERT_NE(pExport, nullptr);
                Press(pExport, CIndicatorExportDlg::IDC_SELECT_ALL);
                Press(pExport, IDOK);
            });
        EXPECT_EQ(boxes.Texts(), std::vector<CString>{"导出指标文件出错，操作失败！"});
        EXPECT_EQ(testsupport::ReadFileBytes(ToRealPath(file)), "old");
    }
}

TEST_F(FormulaPlatformDlgTest, ACutExchangeFileImportsItsWholeRecordsOnly)
{
    std::string bytes = MakeIndicatorFile({m_list.FindFormula("AAA"), m_list.FindFormula("BBB")});
    m_list.RemoveFormula("AAA");
    m_list.RemoveFormula("BBB");
    testsupport::WriteFileBytes(Real("cut.ind"), bytes.substr(0, bytes.size() - 3));
    BOOL bWhole = TRUE;
    CString names;
    EXPECT_EQ(ImportIndicatorFile(GetAppFolder() + "cut.ind", m_list, &bWhole, &names), 1);
    EXPECT_FALSE(bWhole);
    EXPECT_EQ(U8(names), "AAA");
    EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "XDT"}));
    EXPECT_EQ(ImportIndicatorFile(GetAppFolder() + "missing.ind", m_list), -1);
}

// An import that could read only part of its file, or nothing of it, says
// what came in and that the rest could not be read; a whole file and a file
// dialog cancelled say nothing.
TEST_F(FormulaPlatformDlgTest, AnImportReadInPartSaysSo)
{
    const std::string whole = MakeIndicatorFile({m_list.FindFormula("AAA"), m_list.FindFormula("BBB")});
    const std::string picture = PictureFile();
    ASSERT_FALSE(QImage::fromData(QByteArray(picture.data(), static_cast<qsizetype>(picture.size()))).isNull());
    const size_t nFirst = MakeIndicatorFile({m_list.FindFormula("AAA")}).size();
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* said;  // nullptr: nothing
    };
    const Case cases[] = {
        {"whole", whole, nullptr},
        {"cut", whole.substr(0, whole.size() - 3),
         "已导入1个指标:AAA。\n文件的其余部分已损坏或不是指标数据,无法读出。"},
        {"foreign", "This is not an indicator file at all.", "文件已损坏或不是指标文件,没有导入任何指标。"},
        {"a picture", picture, "文件已损坏或不是指标文件,没有导入任何指标。"},
        {"cut in its first record", whole.substr(0, nFirst - 100), "文件已损坏或不是指标文件,没有导入任何指标。"},
        {"cut after its first record", whole.substr(0, nFirst), "已导入1个指标:AAA。\n文件的其余部分已损坏或不是指标数据,无法读出。"},
        {"empty", "", "文件已损坏或不是指标文件,没有导入任何指标。"},
        {"cancelled", whole, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::MessageBoxRecorder boxes;
        testsupport::WriteFileBytes(Real("in.ind"), c.bytes);
        const bool bCancel = std::string(c.name) == "cancelled";
        SetFileDialogHook([&](const CFileDialog&, CString& path) {
            path = GetAppFolder() + "in.ind";
            return bCancel ? IDCANCEL : IDOK;
        });
        Run([&](CFormulaPlatformDlg* p) {
            Press(p, CFormulaPlatformDlg::IDC_IMPORT);
            // The rows are what the list holds: nothing of a file not read.
            ASSERT_EQ(p->m_list.GetItemCount(), m_list.GetCount());
            for (int k = 0; k < m_list.GetCount(); ++k)
                EXPECT_TRUE(IsTypeableName(p->m_list.GetItemText(k, 0))) << k;
        });
        if (c.said) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(U8(boxes.Texts()[0]), U8(c.said));
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
    }
}

// The formula file holds at most 32767 indicators: with as many stored, "增加"
// says so before the editor opens, and an import takes only the ones that
// replace an indicator of the same name, telling how many it left out. A
// built-in replaced by an import needs room of its own.
TEST_F(FormulaPlatformDlgTest, AFullListRefusesMoreAndSaysSo)
{
    testsupport::MessageBoxRecorder boxes;
    const std::unique_ptr<CIndicatorDef> new1(MakeDef("NEW1", "", "HIGH")), xdt(MakeDef("XDT", "", "LOW")),
        new2(MakeDef("NEW2", "", "VOL"));
    const std::string file = MakeIndicatorFile({m_list.FindFormula("AAA"), new1.get(), xdt.get(), new2.get()});
    testsupport::WriteFileBytes(Real("more.ind"), file);
    for (int i = m_list.GetStoredCount(); i < kMaxIndicatorRecords; i++)
        m_list.AddFormula(MakeDef(("F" + std::to_string(100000 + i)).c_str(), "", "CLOSE"));
    ASSERT_EQ(m_list.GetStoredCount(), kMaxIndicatorRecords);
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = GetAppFolder() + "more.ind";
        return IDOK;
    });
    int nEditors = 0;
    Run(
        [&](CFormulaPlatformDlg* p) {
            Press(p, CFormulaPlatformDlg::IDC_ADD);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(U8(boxes.Texts()[0]), U8("公式文件最多存放32767个指标,已经存满。请先删除不用的指标。"));
            Press(p, CFormulaPlatformDlg::IDC_IMPORT);
            ASSERT_EQ(boxes.Count(), 2u);
            EXPECT_EQ(U8(boxes.Texts()[1]), U8("已导入1个指标:AAA。\n公式文件最多存放32767个指标,已经存满,另有3个指标没有导入。"
                                                "请先删除不用的指标。"));
            EXPECT_EQ(p->m_list.GetItemCount(), m_list.GetCount());
        },
        [&](CDialog*) { ++nEditors; });
    EXPECT_EQ(nEditors, 0);
    EXPECT_EQ(m_list.GetStoredCount(), kMaxIndicatorRecords);
    EXPECT_EQ(m_list.FindFormula("NEW1"), nullptr);
    EXPECT_EQ(m_list.FindFormula("XDT")->m_bStored, 0);
}

// The highlight and the selection the buttons act on stay with the
// indicator they name: the new one after an add (also one that sorts last),
// the edited one after a change of name, the one chosen before after a
// refusal; so "删除" deletes the indicator shown selected.
TEST_F(FormulaPlatformDlgTest, TheSelectionStaysWithTheIndicatorItNames)
{
    testsupport::MessageBoxRecorder boxes;
    m_list.AddFormula(MakeDef("CCC", "丙", "LOW"));
    std::string name;
    auto selected = [](CFormulaPlatformDlg* p) { return p->m_list.GetNextItem(-1, LVNI_SELECTED); };
    Run(
        [&](CFormulaPlatformDlg* p) {
            Select(p, 1);
            name = "AAA";  // refused: the selection stays on BBB
            Press(p, CFormulaPlatformDlg::IDC_ADD);
            EXPECT_EQ(p->m_nSel, 1);
            EXPECT_EQ(selected(p), 1);
            EXPECT_EQ(U8(p->m_edLines.GetWindowText()), "BBB = OPEN\r\nTMP : CLOSE\r\n");

            name = "ZZZ";  // sorts last
            Press(p, CFormulaPlatformDlg::IDC_ADD);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "CCC", "XDT", "ZZZ"}));
            EXPECT_EQ(p->m_nSel, 4);
            EXPECT_EQ(selected(p), 4);
            Press(p, CFormulaPlatformDlg::IDC_DELETE);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "CCC", "XDT"}));

            Select(p, 2);
            name = "YYY";  // CCC renamed moves to the end
            Press(p, CFormulaPlatformDlg::IDC_MODIFY);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "XDT", "YYY"}));
            EXPECT_EQ(p->m_nSel, 3);
            EXPECT_EQ(selected(p), 3);
            Press(p, CFormulaPlatformDlg::IDC_DELETE);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "XDT"}));

            Select(p, 1);
            name = "AAA";  // BBB renamed to a name taken: refused, nothing moves
            Press(p, CFormulaPlatformDlg::IDC_MODIFY);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "XDT"}));
            EXPECT_EQ(selected(p), 1);
            Press(p, CFormulaPlatformDlg::IDC_DELETE);
            EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "XDT"}));
        },
        [&](CDialog* pNested) {
            auto* pEdit = dynamic_cast<CFormulaEditDlg*>(pNested);
            ASSERT_NE(pEdit, nullptr);
            pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText(name.c_str());
            Press(pEdit, IDOK);
        });
    EXPECT_EQ(boxes.Count(), 2u);
}

// Each row shows its indicator's icon: one drawn over the price chart
// (image 7, a curve over candles) and one in a pane of its own (image 6, a
// curve in a frame), as painted in the list.
TEST_F(FormulaPlatformDlgTest, RowsShowTheIndicatorsIcons)
{
    m_list.FindFormula("BBB")->m_bOverlay = 1;
    Run([&](CFormulaPlatformDlg* p) {
        ASSERT_EQ(p->m_list.GetItemCount(), 3);
        EXPECT_EQ(p->m_list.GetItemImage(0), 6);
        EXPECT_EQ(p->m_list.GetItemImage(1), 7);
        auto* pTree = dynamic_cast<QTreeWidget*>(p->m_list.m_hWnd);
        ASSERT_NE(pTree, nullptr);
        // The first row opens selected; its highlight would tint the icon.
        p->m_list.SetItemState(0, 0, LVIS_SELECTED);
        QApplication::processEvents();
        const QImage shown = pTree->viewport()->grab().toImage();
        // Pixels near a colour within the row's first 24 pixels.
        auto count = [&](int nRow, QColor want) {
            const QRect rc = pTree->visualItemRect(pTree->topLevelItem(nRow));
            int n = 0;
            for (int y = rc.top(); y <= rc.bottom(); ++y)
                for (int x = rc.left(); x < rc.left() + 24 && x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x * shown.width() / pTree->viewport()->width(),
                                                      y * shown.height() / pTree->viewport()->height());
                    if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                            std::abs(c.blue() - want.blue()) < 24)
                        ++n;
                }
            return n;
        };
        const QColor red(0xD0, 0x30, 0x30), frame(0x5A, 0x7F, 0xA8);
        EXPECT_GT(count(1, red), 3) << "the overlay's candles";
        EXPECT_EQ(count(0, red), 0);
        EXPECT_GT(count(0, frame), 3) << "the pane's frame";
        EXPECT_EQ(count(1, frame), 0);
        // Refilled after a change, the rows keep their icons.
        p->FillList();
        EXPECT_EQ(p->m_list.GetItemImage(2), 6);
    });
}

TEST_F(FormulaPlatformDlgTest, AnObjectIsShownOnce)
{
    CFormulaPlatformDlg dlg(nullptr, &m_list);
    SetDialogShownHook([](CDialog* p) { p->EndDialog(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(FormulaPlatformDlgTest, EditorListsAndCancel)
{
    CFormulaEditDlg dlg;
    dlg.m_def.CopyFrom(*m_list.FindFormula("AAA"));
    dlg.m_def.AddParam("N", 12);
    auto ref = std::make_unique<CIndicatorRefLine>();
    ref->m_nValue = 80;
    ref->m_bCritical = 1;
    dlg.m_def.m_refLines.push_back(std::move(ref));
    SetDialogShownHook([](CDialog* p) {
        auto* e = static_cast<CFormulaEditDlg*>(p);
        EXPECT_EQ(U8(e->m_lcParams.GetItemText(0, 0)), "N");
        EXPECT_EQ(U8(e->m_lcParams.GetItemText(0, 1)), "12");
        EXPECT_EQ(U8(e->m_lcRefLines.GetItemText(0, 0)), "_80");
        // "修改" with no selected row does nothing.
        Press(e, CFormulaEditDlg::IDC_PARAM_EDIT);
        e->m_lcLines.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        Press(e, CFormulaEditDlg::IDC_LINE_DELETE);
        EXPECT_EQ(e->m_lcLines.GetItemCount(), 1);
        e->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(m_list.FindFormula("AAA")->m_lines.size(), 2u);  // the list's own is untouched
}

// A critical reference line shows its "_" mark: the row's text is drawn
// whole, the mark's ink inside the row (a 0 line as well as others).
TEST_F(FormulaPlatformDlgTest, TheCriticalLinesMarkIsVisible)
{
    CFormulaEditDlg dlg;
    dlg.m_def.CopyFrom(*m_list.FindFormula("AAA"));
    for (int nValue : {0, 80}) {
        auto ref = std::make_unique<CIndicatorRefLine>();
        ref->m_nValue = nValue;
        ref->m_bCritical = 1;
        dlg.m_def.m_refLines.push_back(std::move(ref));
    }
    SetDialogShownHook([](CDialog* p) {
        auto* e = static_cast<CFormulaEditDlg*>(p);
        auto* pTree = dynamic_cast<QTreeWidget*>(e->m_lcRefLines.m_hWnd);
        ASSERT_NE(pTree, nullptr);
        e->m_lcRefLines.SetItemState(0, 0, LVIS_SELECTED);
        QApplication::processEvents();
        const QImage shown = pTree->viewport()->grab().toImage();
        for (int nRow = 0; nRow < 2; ++nRow) {
            QTreeWidgetItem* item = pTree->topLevelItem(nRow);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(0).left(1), QStringLiteral("_"));
            const QRect rc = pTree->visualItemRect(item);
            const QFontMetrics fm(pTree->font());
            // Dark pixels at the row's start, where the "_" stands after the
            // cell's margin.
            const int nTextWidth = fm.horizontalAdvance(item->text(0));
            EXPECT_LE(nTextWidth, pTree->columnWidth(0)) << "the text whole in its column";
            int nInk = 0;
            const int nUnderscore = fm.horizontalAdvance(QStringLiteral("_"));
            for (int y = rc.top(); y <= rc.bottom(); ++y)
                for (int x = rc.left(); x < rc.left() + 4 + nUnderscore + 2 && x < shown.width(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    if (c.lightness() < 128) ++nInk;
                }
            // The underscore's stroke is about its advance wide.
            EXPECT_GE(nInk, nUnderscore - 1) << "row " << nRow << ": the mark's ink";
        }
        e->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The editor's reference lines go through the small reference-line dialog:
// its caption names the job, its buttons carry their keys, it is centred,
// and OK writes the value and the 临界线 flag.
TEST_F(FormulaPlatformDlgTest, ReferenceLinesAreAddedAndChangedThroughTheAxisLineDialog)
{
    CFormulaEditDlg dlg;
    dlg.m_def.CopyFrom(*m_list.FindFormula("AAA"));
    std::vector<std::string> captions;
    SetDialogShownHook([&](CDialog* p) {
        if (p == &dlg) {
            Press(p, CFormulaEditDlg::IDC_REFLINE_ADD);
            ASSERT_EQ(dlg.m_def.m_refLines.size(), 1u);
            EXPECT_EQ(dlg.m_def.m_refLines[0]->m_nValue, -20);
            EXPECT_EQ(dlg.m_def.m_refLines[0]->m_bCritical, 1);
            dlg.m_lcRefLines.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            Press(p, CFormulaEditDlg::IDC_REFLINE_EDIT);
            EXPECT_EQ(dlg.m_def.m_refLines[0]->m_nValue, 75);
            EXPECT_EQ(dlg.m_def.m_refLines[0]->m_bCritical, 0);
            p->EndDialog(IDOK);
            return;
        }
        auto* a = dynamic_cast<CAxisLineDlg*>(p);
        ASSERT_NE(a, nullptr);
        captions.push_back(U8(a->GetWindowText()));
        EXPECT_EQ(U8(a->GetDlgItem(IDOK)->GetWindowText()), U8("&K确认"));
        EXPECT_EQ(U8(a->GetDlgItem(IDCANCEL)->GetWindowText()), U8("&C取消"));
        CRect rc, rcParent;
        a->GetWindowRect(&rc);
        dlg.GetWindowRect(&rcParent);
        EXPECT_LE(std::abs(rc.CenterPoint().x - rcParent.CenterPoint().x), 2);
        auto* check = static_cast<CButton*>(a->GetDlgItem(CAxisLineDlg::IDC_CRITICAL));
        if (captions.size() == 1) {
            a->GetDlgItem(CAxisLineDlg::IDC_VALUE)->SetWindowText("-20");
            check->SetCheck(1);
        } else {
            EXPECT_EQ(U8(a->GetDlgItem(CAxisLineDlg::IDC_VALUE)->GetWindowText()), "-20");
            EXPECT_EQ(check->GetCheck(), 1);
            a->GetDlgItem(CAxisLineDlg::IDC_VALUE)->SetWindowText("75");
            check->SetCheck(0);
        }
        Press(a, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(captions, (std::vector<std::string>{U8("增加坐标线位置"), U8("修改坐标线位置")}));
}

// What the user types or pastes into the expression dialog's boxes comes out
// in upper case, over several lines too, with the caret where the typing
// left it; the formula editor's description keeps its case.
TEST_F(FormulaPlatformDlgTest, TypedAndPastedExpressionsComeOutInUpperCase)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> type;
        std::string want;
    };
    auto keys = [](const char* text) { return [text](QWidget* w) { QTest::keyClicks(w, QString::fromLatin1(text)); }; };
    const Case cases[] = {
        {"typed", keys("ma(close,n)"), "MA(CLOSE,N)"},
        {"over two lines",
         [](QWidget* w) {
             QTest::keyClicks(w, QStringLiteral("ma(vol,5)"));
             QTest::keyClick(w, Qt::Key_Return);
             QTest::keyClicks(w, QStringLiteral("+ref(vol,1)"));
         },
         "MA(VOL,5)\r\n+REF(VOL,1)"},
        {"caret kept",
         [](QWidget* w) {
             QTest::keyClicks(w, QStringLiteral("ma(vol)"));
             QTest::keyClick(w, Qt::Key_Left);
             QTest::keyClicks(w, QStringLiteral(",n"));
             QTest::keyClick(w, Qt::Key_End);
             QTest::keyClicks(w, QStringLiteral("*2"));
         },
         "MA(VOL,N)*2"},
        {"pasted",
         [](QWidget* w) {
             QTest::keyClicks(w, QStringLiteral("a"));
             QGuiApplication::clipboard()->setText(QStringLiteral("收盘+max(ma5,\nma10)"));
             QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClicks(w, QStringLiteral("+b"));
         },
         U8("A收盘+MAX(MA5,\r\nMA10)+B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFormulaEditDlg dlg;
        // "确认" keeps only texts whose names are known.
        for (const char* name : {"N", "A收盘", "MA5", "MA10", "B"})
            dlg.m_def.AddParam(name, 5);
        SetDialogShownHook([&](CDialog* p) {
            if (p == &dlg)
                QTest::keyClicks(dlg.GetDlgItem(CFormulaEditDlg::IDC_DESC)->m_hWnd, QStringLiteral("ma of close"));
            CExpressionDlg* e = NameAndAddALine(p, dlg, QStringLiteral("mine"), QStringLiteral("ma1"));
            if (p == &dlg) return;
            ASSERT_NE(e, nullptr);
            QWidget* box = e->GetDlgItem(CExpressionDlg::IDC_EXPR)->m_hWnd;
            ASSERT_NE(dynamic_cast<QPlainTextEdit*>(box), nullptr);
            c.type(box);
            Press(e, IDOK);
            if (e->GetResult() == 0) {
                ADD_FAILURE() << "the text was refused";
                e->EndDialog(IDCANCEL);
            }
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(U8(dlg.m_strName), "MINE");
        EXPECT_EQ(U8(dlg.m_strDesc), "ma of close");
        ASSERT_EQ(dlg.m_def.m_lines.size(), 1u);
        EXPECT_EQ(U8(dlg.m_def.m_lines[0]->m_strName), "MA1");
        EXPECT_EQ(U8(dlg.m_def.m_lines[0]->m_strExpr), c.want);
    }
}

// "确认" of an expression line keeps only a text the evaluator can read and
// whose names are known: a fault is named with its place, which is selected
// in the box, and the box stays open with the text until it is mended. A
// line that fails whatever the bars (a division by the number 0) is told
// with all of it selected; what only the bars decide is kept.
TEST_F(FormulaPlatformDlgTest, AnExpressionThatCannotBeReadIsNamedWithItsPlace)
{
    testsupport::MessageBoxRecorder boxes;
    CFormulaEditDlg dlg;
    dlg.m_def.AddParam("N", 5);
    std::vector<std::string> told;
    SetDialogShownHook([&](CDialog* p) {
        if (p == &dlg) {
            QTest::keyClicks(dlg.GetDlgItem(CFormulaEditDlg::IDC_NAME)->m_hWnd, QStringLiteral("mine"));
            Press(p, CFormulaEditDlg::IDC_LINE_ADD);
            Press(p, CFormulaEditDlg::IDC_LINE_ADD);
            Press(p, IDOK);
            return;
        }
        auto* e = dynamic_cast<CExpressionDlg*>(p);
        ASSERT_NE(e, nullptr);
        QWidget* box = e->GetDlgItem(CExpressionDlg::IDC_EXPR)->m_hWnd;
        auto* pExpr = static_cast<CEdit*>(e->GetDlgItem(CExpressionDlg::IDC_EXPR));
        if (dlg.m_def.m_lines.empty()) {
            QTest::keyClicks(e->GetDlgItem(CExpressionDlg::IDC_NAME)->m_hWnd, QStringLiteral("ma1"));
            QTest::keyClicks(box, QStringLiteral("ma(close,n)+*2"));
            Press(e, IDOK);
            EXPECT_EQ(e->GetResult(), 0);
            int a = -1, b = -1;
            pExpr->GetSel(a, b);
            EXPECT_EQ(a, 12);
            EXPECT_EQ(b, 13);
            // An unknown name, then the mended text.
            pExpr->SetWindowText("MA(CLOSE,M)*2");
            Press(e, IDOK);
            EXPECT_EQ(e->GetResult(), 0);
            pExpr->SetWindowText("MA(CLOSE,N)*2");
            Press(e, IDOK);
            EXPECT_EQ(e->GetResult(), IDOK);
            return;
        }
        // A name longer than the file holds is cut in its box and told; the
        // second "确认" keeps it. The line above is a known name.
        QTest::keyClicks(e->GetDlgItem(CExpressionDlg::IDC_NAME)->m_hWnd, QString(40, QLatin1Char('x')));
        pExpr->SetWindowText("CLOSE/0+MA1");
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), 0);
        EXPECT_EQ(U8(e->GetDlgItem(CExpressionDlg::IDC_NAME)->GetWindowText()), std::string(31, 'X'));
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), 0);
        int a = -1, b = -1;
        pExpr->GetSel(a, b);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 11);
        EXPECT_EQ(U8(pExpr->GetWindowText()), "CLOSE/0+MA1");
        pExpr->SetWindowText("CLOSE/(CLOSE-OPEN)+MA1");
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.m_def.m_lines.size(), 2u);
    EXPECT_EQ(U8(dlg.m_def.m_lines[0]->m_strExpr), "MA(CLOSE,N)*2");
    EXPECT_EQ(U8(dlg.m_def.m_lines[1]->m_strName), std::string(31, 'X'));
    EXPECT_EQ(U8(dlg.m_def.m_lines[1]->m_strExpr), "CLOSE/(CLOSE-OPEN)+MA1");
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(U8(texts[3]), U8("表达式中除数、MOD的除数或SQRT的参数是0(绝对值小于0.000001),这条线在任何周期、任何股票上"
                               "都算不出来,不会画出。请修改表达式。"));
    EXPECT_EQ(U8(texts[0]), U8("表达式第13个字符“*2”处:运算符连用,或运算符前缺少运算对象。"));
    EXPECT_EQ(U8(texts[1]), U8("表达式第10个字符“M)*2”处:“M”不是本指标的参数或表达式,也不是其他指标的表达式。"));
    EXPECT_EQ(U8(texts[2]), U8("表达式名称最多31个字符(一个汉字占两个),已截为“" + std::string(31, 'X') + "”,请确认。"));
}

// An expression typed one character per line passes the field's 511 bytes
// before the evaluator's 255 characters: that limit is told and what does
// not fit is selected; with fewer line breaks the same text is kept.
TEST_F(FormulaPlatformDlgTest, ATooLongExpressionIsToldTheLimitItPassed)
{
    testsupport::MessageBoxRecorder boxes;
    CFormulaEditDlg dlg;
    std::string terms;  // 181 characters: 1+1+...+1
    for (int i = 0; i < 91; i++)
        terms += i ? "+1" : "1";
    SetDialogShownHook([&](CDialog* p) {
        CExpressionDlg* e = NameAndAddALine(p, dlg, QStringLiteral("long"), QStringLiteral("sum"));
        if (p == &dlg) return;
        ASSERT_NE(e, nullptr);
        QWidget* box = e->GetDlgItem(CExpressionDlg::IDC_EXPR)->m_hWnd;
        auto* pExpr = static_cast<CEdit*>(e->GetDlgItem(CExpressionDlg::IDC_EXPR));
        for (size_t i = 0; i < terms.size(); i++) {
            if (i) QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, QString(QLatin1Char(terms[i])));
        }
        ASSERT_EQ(pExpr->GetWindowText().GetLength(), 541);
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), 0);
        int a = -1, b = -1;
        pExpr->GetSel(a, b);
        EXPECT_EQ(a, 511);
        EXPECT_EQ(b, 541);
        // Two characters a line: 181 characters in 361 bytes.
        std::string fewer;
        for (size_t i = 0; i < terms.size(); i += 2)
            fewer += (i ? "\r\n" : "") + terms.substr(i, 2);
        // Within the field but past the evaluator's 255 characters: what
        // runs past them is selected as well.
        const std::string over = terms.substr(0, 100) + "\r\n" + terms.substr(100) + "+" + terms + "+1";
        pExpr->SetWindowText(over.c_str());
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), 0);
        pExpr->GetSel(a, b);
        EXPECT_EQ(a, 257);  // 255 characters and the line break before them
        EXPECT_EQ(b, static_cast<int>(over.size()));
        pExpr->SetWindowText(fewer.c_str());
        Press(e, IDOK);
        EXPECT_EQ(e->GetResult(), IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.m_def.m_lines.size(), 1u);
    EXPECT_EQ(dlg.m_def.m_lines[0]->m_strExpr.GetLength(), 361);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(U8(boxes.Texts()[0]), U8("表达式太长:连同换行最多511个字符(一个汉字或一个换行占两个)。"));
    EXPECT_EQ(U8(boxes.Texts()[1]), U8("表达式太长:去掉换行最多255个字符(一个汉字占两个)。"));
}

// The editor's own name and description are cut to what the file holds,
// told, and kept only when confirmed again.
TEST_F(FormulaPlatformDlgTest, AnIndicatorNameTooLongIsCutAndTold)
{
    testsupport::MessageBoxRecorder boxes;
    CFormulaEditDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        // 16 Chinese characters are 32 bytes: the last does not fit whole.
        p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("一二三四五六七八九十一二三四五六");
        Press(p, IDOK);
        EXPECT_EQ(p->GetResult(), 0);
        EXPECT_EQ(U8(p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->GetWindowText()), U8("一二三四五六七八九十一二三四五"));
        Press(p, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(U8(dlg.m_strName), U8("一二三四五六七八九十一二三四五"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Texts()[0].Find("公式名称最多31个字符"), -1);
}

// Names are held to the rule the formula file is read by, with the editor
// open and nothing typed lost: an empty name, a pasted tab; blanks at either
// end are no part of a name, so "AAA " is the AAA the list holds. What the
// editor keeps (also an indicator without lines) is saved and read back whole
// at the next start.
TEST_F(FormulaPlatformDlgTest, WhatTheEditorKeepsReadsBackWhole)
{
    testsupport::MessageBoxRecorder boxes;
    auto paste = [](QWidget* w, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    };
    Run(
        [&](CFormulaPlatformDlg* p) { Press(p, CFormulaPlatformDlg::IDC_ADD); },
        [&](CDialog* pNested) {
            auto* pEdit = dynamic_cast<CFormulaEditDlg*>(pNested);
            ASSERT_NE(pEdit, nullptr);
            auto* pName = static_cast<CEdit*>(pEdit->GetDlgItem(CFormulaEditDlg::IDC_NAME));
            QTest::keyClicks(pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->m_hWnd, QStringLiteral("typed"));
            Press(pEdit, IDOK);
            ASSERT_EQ(pEdit->GetResult(), 0);
            EXPECT_TRUE(boxes.Shown("请输入公式名称!"));

            paste(pName->m_hWnd, QStringLiteral("p\tq"));
            ASSERT_EQ(U8(pName->GetWindowText()), "P\tQ");
            Press(pEdit, IDOK);
            ASSERT_EQ(pEdit->GetResult(), 0);
            EXPECT_TRUE(boxes.Shown("公式名称中有制表符等不能用在名称里的字符,请改正!"));
            int a = -1, b = -1;
            pName->GetSel(a, b);
            EXPECT_EQ(a, 1);
            EXPECT_EQ(b, 2);
            EXPECT_EQ(U8(pName->GetWindowText()), "P\tQ");

            pName->SetWindowText("AAA ");
            Press(pEdit, IDOK);
            ASSERT_EQ(pEdit->GetResult(), 0);
            EXPECT_TRUE(boxes.Shown("指标“AAA”已经存在,请换一个名称!"));
            EXPECT_EQ(U8(pName->GetWindowText()), "AAA");

            pName->SetWindowText("");
            QTest::keyClicks(pName->m_hWnd, QStringLiteral(" zzz  "));
            Press(pEdit, IDOK);
            EXPECT_EQ(pEdit->GetResult(), IDOK);
            EXPECT_EQ(U8(pEdit->GetDlgItem(CFormulaEditDlg::IDC_DESC)->GetWindowText()), "typed");
        });
    EXPECT_EQ(boxes.Count(), 3u);
    ASSERT_NE(m_list.FindFormula("ZZZ"), nullptr);
    EXPECT_TRUE(m_list.FindFormula("ZZZ")->m_lines.empty());
    EXPECT_EQ(U8(m_list.FindFormula("ZZZ")->m_strDesc), "typed");

    ASSERT_TRUE(m_list.SaveFormulas());
    CFormulaList again;
    again.LoadFormulas();
    EXPECT_TRUE(again.GetLoadNote().IsEmpty()) << again.GetLoadNote();
    EXPECT_EQ(again.GetStoredCount(), 3);
    for (const char* name : {"AAA", "BBB", "ZZZ"})
        EXPECT_NE(again.FindFormula(name), nullptr) << name;
}

// A line's and a parameter's names keep the same rule in their own boxes.
TEST_F(FormulaPlatformDlgTest, LineAndParameterNamesKeepTheRule)
{
    testsupport::MessageBoxRecorder boxes;
    CFormulaEditDlg dlg;
    SetDialogShownHook([&](CDialog* p) {
        if (p == &dlg) {
            p->GetDlgItem(CFormulaEditDlg::IDC_NAME)->SetWindowText("MINE");
            Press(p, CFormulaEditDlg::IDC_PARAM_ADD);
            Press(p, CFormulaEditDlg::IDC_LINE_ADD);
            Press(p, IDOK);
            return;
        }
        const UINT nName = dynamic_cast<CExpressionDlg*>(p) ? static_cast<UINT>(CExpressionDlg::IDC_NAME)
                                                             : static_cast<UINT>(CFormulaVariableDlg::IDC_NAME);
        auto* pName = static_cast<CEdit*>(p->GetDlgItem(nName));
        if (auto* e = dynamic_cast<CExpressionDlg*>(p))
            e->GetDlgItem(CExpressionDlg::IDC_EXPR)->SetWindowText("CLOSE");
        else
            p->GetDlgItem(CFormulaVariableDlg::IDC_DEFAULT)->SetWindowText("5");
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
        QTest::keyClick(pName->m_hWnd, Qt::Key_V, Qt::ControlModifier);
        Press(p, IDOK);
        EXPECT_EQ(p->GetResult(), 0);
        EXPECT_EQ(U8(pName->GetWindowText()), "A\tB");
        pName->SetWindowText(" AB ");
        Press(p, IDOK);
        EXPECT_EQ(p->GetResult(), IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(dlg.m_def.m_params.size(), 1u);
    ASSERT_EQ(dlg.m_def.m_lines.size(), 1u);
    EXPECT_EQ(U8(dlg.m_def.m_params[0]->m_strName), "AB");
    EXPECT_EQ(U8(dlg.m_def.m_lines[0]->m_strName), "AB");
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(U8(texts[0]), U8("变量名称中有制表符等不能用在名称里的字符,请改正!"));
    EXPECT_EQ(U8(texts[1]), U8("表达式名称中有制表符等不能用在名称里的字符,请改正!"));
}

// The backup the program made of a formula file it could not read is
// brought back with "导入" as the start would read it: the definitions after
// the damaged one, those without lines among them. A file of more
// definitions than the formula file holds is told as such.
TEST_F(FormulaPlatformDlgTest, ImportTakesTheIntactDefinitionsOfABackup)
{
    testsupport::MessageBoxRecorder boxes;
    const std::unique_ptr<CIndicatorDef> nameless(MakeDef("", "", "CLOSE")), ccc(MakeDef("CCC", "丙", "VOL"));
    CIndicatorDef empty;
    empty.m_strName = "ZZZ";
    testsupport::WriteFileBytes(Real("TVORKBak2.ind"), MakeIndicatorFile({nameless.get(), ccc.get(), &empty}));
    std::string many = "\xFF\x7F";
    for (int i = 0; i <= kMaxIndicatorRecords; i++)
        std::unique_ptr<CIndicatorDef>(MakeDef(("F" + std::to_string(100000 + i)).c_str(), "", "CLOSE"))
            ->AppendRecord(many);
    testsupport::WriteFileBytes(Real("many.ind"), many);
    std::string file = "TVORKBak2.ind";
    SetFileDialogHook([&](const CFileDialog&, CString& path) {
        path = GetAppFolder() + file.c_str();
        return IDOK;
    });
    Run([&](CFormulaPlatformDlg* p) {
        Press(p, CFormulaPlatformDlg::IDC_IMPORT);
        EXPECT_EQ(Names(), (std::vector<std::string>{"AAA", "BBB", "CCC", "XDT", "ZZZ"}));
        EXPECT_EQ(p->m_list.GetItemCount(), 5);
        file = "many.ind";
        Press(p, CFormulaPlatformDlg::IDC_IMPORT);
    });
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(U8(texts[0]), U8("已导入2个指标:CCC、ZZZ。\n文件的其余部分已损坏或不是指标数据,无法读出。"));
    EXPECT_NE(texts[1].Find("文件中的指标超过了最多32767个的限度,其后的指标没有读出。"), -1) << U8(texts[1]);
    EXPECT_EQ(texts[1].Find("已损坏"), -1) << U8(texts[1]);
    EXPECT_EQ(m_list.GetStoredCount(), kMaxIndicatorRecords);
}
