// The account dialog in its two modes and the password confirmation under
// the offscreen platform: first use, new accounts, the checks of OK in their
// order, the version-1 upgrade, deletion, and writes that fail.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "PortfolioTestSupport.h"
#include "TestSupport.h"
#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountDlg.h"

using namespace portfolio_test;
using testsupport::ReadFileBytes;

using testsupport::WriteFileBytes;

namespace {

// Fixture for tests that drive the dialogs from inside their own modal loop. A step runs once the
// dialog is open, fills it and clicks; afterwards the test checks the DoModal result, the recorded
// message boxes and the account files.
class AccountDlgTest : public PortfolioTest
{
protected:
    // Copies the box texts in the order they were shown. Tests compare the whole list, so an extra
    // or repeated box fails a test just as a missing one does.
    std::vector<CString> Texts() const
    {
        std::vector<CString> out;
        for (const CString& s : m_boxes.Texts()) out.push_back(CString(s));
        return out;
    }
    // Sets the three inputs without pressing a button, so the caller chooses between OK and
    // Delete. The name goes in as window text and need not be in the list; nCurrency is a
    // zero-based index into the currency box.
    static void Fill(CAccountDlg* p, const char* name, const char* password, int nCurrency)
    {
        static_cast<CComboBox*>(p->GetDlgItem(CAccountDlg::IDC_CURRENCY))->SetCurSel(nCurrency);
        p->GetDlgItem(CAccountDlg::IDC_NAME)->SetWindowText(name);
        Type(p, CAccountDlg::IDC_PASSWORD, password);
    }
    // Runs the account dialog; the step ends it (OK) or the dialog stays
    // and is cancelled.
    int Run(CAccountDlg& dlg, std::function<void(CAccountDlg*)> step, DialogScript* pMore = nullptr)
    {
        // The script has to outlive DoModal, because the step runs inside that call. The local one
        // serves callers that pass none; with pMore the step joins a script the caller keeps
        // alive.
        DialogScript own;
        DialogScript& script = pMore ? *pMore : own;
        script.Then<CAccountDlg>([step](CAccountDlg* p) {
            step(p);
            // A refused OK leaves the dialog open, and DoModal would then not return. Cancelling
            // here turns "still open" into IDCANCEL, which is how the tests tell a refusal from a
            // success. IsWindow comes first because the step may already have ended the dialog.
            if (p->IsWindow() && p->IsWindowVisible()) p->EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }
};

TEST_F(AccountDlgTest, FirstUseCreatesTheFoldersAndANewAccount)
{
    ASSERT_FALSE(FolderExists("user"));
    DialogScript script;
    CAccountDlg dlg;
    script.Then<CAccountDlg>([&](CAccountDlg* p) {
        // Not even the outer folder existed before DoModal, so both levels are made while the
        // dialog opens, before the user enters anything.
        EXPECT_TRUE(FolderExists("user\\account"));
        EXPECT_EQ(static_cast<CComboBox*>(p->GetDlgItem(CAccountDlg::IDC_NAME))->GetCount(), 0);
        EXPECT_EQ(static_cast<CComboBox*>(p->GetDlgItem(CAccountDlg::IDC_CURRENCY))->GetCurSel(), 0);
        EXPECT_TRUE(p->GetDlgItem(IDOK)->IsWindowVisible());
        EXPECT_FALSE(p->GetDlgItem(CAccountDlg::IDC_DELETE)->IsWindowVisible());
        Fill(p, "张三", "abc", 1);
        // OK first asks whether to create the account and then opens the confirmation dialog, all
        // before this Click returns. The step for that second dialog therefore has to be
        // registered before DoModal.
        Click(p, IDOK);
    });
    script.Then<CPasswordConfirmDlg>([&](CPasswordConfirmDlg* p) {
        EXPECT_EQ(CString(Text(p, CPasswordConfirmDlg::IDC_PASSWORD)), "abc");
        EXPECT_EQ(CString(Text(p, CPasswordConfirmDlg::IDC_CONFIRM)), "");
        Type(p, CPasswordConfirmDlg::IDC_CONFIRM, "abd");
        Click(p, IDOK);
        // Box 0 is the question about the new account and box 1 the mismatch. On a wrong count
        // ASSERT leaves the lambda before index 1 is read.
        ASSERT_EQ(m_boxes.Boxes().size(), 2u);
        EXPECT_EQ(CString(m_boxes.Boxes()[1].text), "密码与确认密码不一致.请重新输入!");
        EXPECT_EQ(CString(m_boxes.Boxes()[1].caption), "信息提示");
        // The mismatch keeps this same dialog open, so a corrected confirmation is enough and the
        // password need not be typed again.
        Type(p, CPasswordConfirmDlg::IDC_CONFIRM, "abc");
        Click(p, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(CString(m_boxes.Boxes()[0].text), "张三是一个新用户名，需要建立新帐户吗?");
    EXPECT_EQ(CString(m_boxes.Boxes()[0].caption), "信息提示");
    EXPECT_EQ(CString(dlg.m_strUserName), "张三");
    EXPECT_EQ(dlg.m_nCurrency, 1);
    AccountFileHeader header;
    EXPECT_TRUE(ReadAccount("张三", &header).empty());
    // 40 bytes is the header alone: a new account has no records, and each record would add 124
    // bytes.
    EXPECT_EQ(ReadFileBytes(AccountReal("张三")).size(), 40u);
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(CString(GetHeaderPassword(header)), "abc");
    EXPECT_EQ(CurrencyIndexFromHeader(header), 1);
}

TEST_F(AccountDlgTest, NameAndPasswordChecks)
{
    WriteAccount("full", {}, "12345678901234", 1);  // a 14-byte password fills the field
    // Each row breaks one check while passing those before it, so the rows also fix the order:
    // name, password length, password, currency. Nine Chinese characters are 18 bytes and exceed
    // the limit of 16. The 13-digit password is the stored one without its last digit, so a match
    // on a prefix is not enough. The currency row has the right password and fails on index 0
    // against the stored 1.
    const struct
    {
        const char* name;
        const char* password;
        int currency;
        const char* message;  // nullptr: the dialog ends with OK
    } cases[] = {
        {"", "x", 0, "请选择或输入用户名！"},
        {"一二三四五六七八九", "x", 0, "用户名不超过16个字符!"},
        {"a/b", "x", 0, "用户名不能包括以下字符\n\t\\ / : * ? \" < > | .."},
        {"..", "x", 0, "用户名不能包括以下字符\n\t\\ / : * ? \" < > | .."},
        {"full", "123456789012345", 1, "密码不超过14个字符!"},
        {"full", "1234567890123", 1, "密码不正确!"},
        {"full", "12345678901234", 0, "币种不正确!"},
        {"full", "12345678901234", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes recorded for the previous row would otherwise be counted for this one.
        m_boxes.Clear();
        CAccountDlg dlg;
        const int result = Run(dlg, [&](CAccountDlg* p) {
            Fill(p, c.name, c.password, c.currency);
            Click(p, IDOK);
        });
        if (c.message) {
            // IDCANCEL comes from Run and means that OK did not close the dialog. The list must
            // hold exactly one text: checking stops at the first failure.
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Texts(), std::vector<CString>{c.message});
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(Texts().empty());
        }
    }
    // Eight Chinese characters are sixteen bytes: a new account.
    CAccountDlg dlg;
    m_boxes.Clear();
    // Reaching the question at all shows that 16 bytes pass the length check. Answering No keeps
    // the case short, since no confirmation dialog follows, and it must leave no file behind.
    m_boxes.QueueAnswer(IDNO);
    Run(dlg, [&](CAccountDlg* p) {
        Fill(p, "一二三四五六七八", "x", 0);
        Click(p, IDOK);
    });
    EXPECT_EQ(Texts(), std::vector<CString>{"一二三四五六七八是一个新用户名，需要建立新帐户吗?"});
    EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "一二三四五六七八")));
}

TEST_F(AccountDlgTest, UnknownCurrencyTextOpensAsRenminbi)
{
    WriteAccount("a", {}, "p", 0);
    std::string bytes = ReadFileBytes(AccountReal("a"));
    // Overwrites the currency text at offset 30 of the header, behind the 14 password bytes that
    // start at 16. The rest of the file stays valid, so only the currency can cause a refusal.
    std::memcpy(&bytes[30], "XX\0", 3);
    WriteFileBytes(AccountReal("a"), bytes);
    // The same file is refused with index 3 and opened with index 0, so the unknown text is
    // treated as the first currency and not as a match for whatever is chosen.
    for (int currency : {3, 0}) {
        m_boxes.Clear();
        CAccountDlg dlg;
        const int result = Run(dlg, [&](CAccountDlg* p) {
            Fill(p, "a", "p", currency);
            Click(p, IDOK);
        });
        EXPECT_EQ(result, currency == 0 ? IDOK : IDCANCEL);
    }
}

TEST_F(AccountDlgTest, VersionOneFileIsUpgradedOnlyWithConsent)
{
    AccountRecord rec = Record(OP_DEPOSIT, 20100104, "", 0, 0, 0, 0, 100);
    rec.sequence = 1;
    WriteAccount("old", {rec}, "pw", 0);
    std::string bytes = ReadFileBytes(AccountReal("old"));
    // Offset 8 is the low byte of the version, so this turns the version-2 file just written into
    // a version-1 file with the same record.
    bytes[8] = 1;
    std::memcpy(&bytes[30], "\xff\xff\xff", 3);  // no meaning in a version-1 file
    WriteFileBytes(AccountReal("old"), bytes);

    // Used up by the first run below. The later runs queue no answer and still get past the
    // question, so the harness then answers in favour of the upgrade.
    m_boxes.QueueAnswer(IDNO);
    CAccountDlg refused;
    EXPECT_EQ(Run(refused,
                  [&](CAccountDlg* p) {
                      Fill(p, "old", "pw", 2);
                      Click(p, IDOK);
                  }),
              IDCANCEL);
    EXPECT_EQ(Texts(), std::vector<CString>{"您使用的是老版本文件，点击“是”升级为您选择的币种帐号"});
    // Compares every byte: after No, neither the version nor the currency text may have been
    // touched.
    EXPECT_EQ(ReadFileBytes(AccountReal("old")), bytes);

    // A write that fails leaves the old file whole and the dialog open.
    m_boxes.Clear();
    {
        // The inner block limits the failure to this one run, so the upgrade further down can
        // write again. The limit of 20 lies below the 40 bytes of the header, so the new file
        // cannot be completed.
        WriteFailure failure(20);
        CAccountDlg failing;
        EXPECT_EQ(Run(failing,
                      [&](CAccountDlg* p) {
                          Fill(p, "old", "pw", 2);
                          Click(p, IDOK);
                      }),
                  IDCANCEL);
    }
    // The upgrade question comes first and the save error after it, hence the check of the last
    // text only.
    EXPECT_EQ(Texts().back(), CString(kAccountSaveErrorText));
    EXPECT_EQ(ReadFileBytes(AccountReal("old")), bytes);

    m_boxes.Clear();
    CAccountDlg upgraded;
    EXPECT_EQ(Run(upgraded,
                  [&](CAccountDlg* p) {
                      Fill(p, "old", "pw", 2);
                      Click(p, IDOK);
                  }),
              IDOK);
    AccountFileHeader header;
    const auto records = ReadAccount("old", &header);
    // The upgrade sets the version, stores the currency chosen in the dialog (index 2) and carries
    // the existing record over.
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(CurrencyIndexFromHeader(header), 2);
    ASSERT_EQ(records.size(), 1u);
    // The braces make a copy of the amount. EXPECT_EQ takes its arguments by reference, and a
    // reference should not be bound to a field of a packed record.
    EXPECT_EQ(double{records[0].amount}, 100);
}

TEST_F(AccountDlgTest, CreatingAnAccountThatCannotBeWrittenIsTold)
{
    m_boxes.QueueAnswer(IDYES);
    DialogScript script;
    CAccountDlg dlg;
    script.Then<CAccountDlg>([&](CAccountDlg* p) {
        Fill(p, "new", "pw", 0);
        // Set up after the fields are filled and kept until the step ends, so it covers everything
        // OK does, including the confirmation dialog that opens inside Click.
        WriteFailure failure(5);
        Click(p, IDOK);
        // After a failed write the account dialog is still there for another try; the step has to
        // end it itself because this test does not go through Run.
        EXPECT_TRUE(p->IsWindowVisible());
        p->EndDialog(IDCANCEL);
    });
    script.Then<CPasswordConfirmDlg>([](CPasswordConfirmDlg* p) {
        // Only the confirmation is typed, because the password field already holds what was
        // entered in the account dialog.
        Type(p, CPasswordConfirmDlg::IDC_CONFIRM, "pw");
        Click(p, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Texts().back(), CString(kAccountSaveErrorText));
    EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "new")));
}

TEST_F(AccountDlgTest, DeleteModeKeepsTheOpenAccount)
{
    WriteAccount("open", {}, "a", 0);
    WriteAccount("other", {}, "b", 0);
    // The stored name is just the start of "other" and in capitals, yet the dialog below comes up
    // with "other" selected.
    ASSERT_TRUE(WritePrivateProfileString("GPGL", "CurrentAccount", "OTH", "TVORK.ini"));
    CAccountDlg dlg;
    // Both members must be set before DoModal: the list and the visible buttons are already
    // settled when the step runs.
    dlg.m_bDeleteMode = TRUE;
    dlg.m_strAccountInUse = "open";
    const int result = Run(dlg, [&](CAccountDlg* p) {
        auto* names = static_cast<CComboBox*>(p->GetDlgItem(CAccountDlg::IDC_NAME));
        // Two accounts exist but one is listed, as the account in use is left out. If this ASSERT
        // fails it leaves only the step, and Run still cancels the dialog.
        ASSERT_EQ(names->GetCount(), 1);
        EXPECT_EQ(CString(p->GetDlgItem(CAccountDlg::IDC_NAME)->GetWindowText()), "other");  // preselected
        EXPECT_FALSE(p->GetDlgItem(IDOK)->IsWindowVisible());
        EXPECT_TRUE(p->GetDlgItem(CAccountDlg::IDC_DELETE)->IsWindowVisible());
        // The open account can still be typed by hand. Its password here is wrong, yet the box
        // reports that the account is in use, so that check comes before the password check.
        Fill(p, "open", "whatever", 0);
        Click(p, CAccountDlg::IDC_DELETE);
        Fill(p, "nobody", "b", 0);
        Click(p, CAccountDlg::IDC_DELETE);
        Fill(p, "other", "x", 0);
        Click(p, CAccountDlg::IDC_DELETE);
        // Enter (the hidden OK button is the default) does nothing.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p->m_hWnd->focusWidget(), &enter);
        EXPECT_TRUE(p->IsWindowVisible());
        // One No is queued for the first of the two clicks below. The dialog keeps its fields
        // afterwards, so the second click needs no new Fill; it asks again and then deletes the
        // file.
        m_boxes.QueueAnswer(IDNO);
        Fill(p, "other", "b", 0);
        Click(p, CAccountDlg::IDC_DELETE);
        EXPECT_TRUE(FileExists(AccountFilePath(PortfolioFolder(), "other")));
        Click(p, CAccountDlg::IDC_DELETE);
    });
    // A deletion does not end the dialog with IDOK, so callers cannot take this result as a sign
    // that an account was chosen.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Texts(), (std::vector<CString>{"此账户文件正在使用，不能删除！", "不存在此用户！", "密码不正确!",
                                                 "确认删除帐户other?", "确认删除帐户other?"}));
    EXPECT_FALSE(FileExists(AccountFilePath(PortfolioFolder(), "other")));
    EXPECT_TRUE(FileExists(AccountFilePath(PortfolioFolder(), "open")));
}

// Keys typed as the dialog opens go where the user has to type first: the
// preselected account's password, or the name when nothing is preselected.
// They are sent to the dialog's focus widget, as the keyboard would.
void TypeKeys(CDialog* p, const char* pszText)
{
    // The target is looked up once, so all the characters go to the widget that had the focus at
    // the start, even if the focus moves meanwhile.
    QWidget* target = p->m_hWnd->focusWidget();
    ASSERT_NE(target, nullptr);
    for (const char* c = pszText; *c; ++c) {
        const QString text(QChar::fromLatin1(*c));
        // The key code is 0 because a Qt line edit inserts the text of the event. This suits plain
        // characters; keys such as Enter need their real code.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

// Returns the Qt widget behind a control, to be compared by address with focusWidget(). The
// control must exist, since the result of GetDlgItem is dereferenced.
QWidget* Control(CDialog* p, int nID)
{
    return p->GetDlgItem(nID)->m_hWnd;
}

TEST_F(AccountDlgTest, TypingStartsInTheFieldToFill)
{
    // No account yet: the name first.
    {
        CAccountDlg dlg;
        Run(dlg, [&](CAccountDlg* p) {
            EXPECT_EQ(p->m_hWnd->focusWidget(), Control(p, CAccountDlg::IDC_NAME));
        });
    }
    // The last account open is preselected: its password is typed at once and OK opens it.
    WriteAccount("alpha", {}, "pw1", 0);
    ASSERT_TRUE(WritePrivateProfileString("GPGL", "CurrentAccount", "alpha", "TVORK.ini"));
    CAccountDlg dlg;
    const int result = Run(dlg, [&](CAccountDlg* p) {
        EXPECT_EQ(p->m_hWnd->focusWidget(), Control(p, CAccountDlg::IDC_PASSWORD));
        // Neither name nor currency is set here: the preselected name and the currency shown at
        // opening have to be enough for OK to open the account.
        TypeKeys(p, "pw1");
        Click(p, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(CString(dlg.m_strUserName), "alpha");

    DialogScript script;
    CAccountEditDlg edit;
    script.Then<CAccountEditDlg>([&](CAccountEditDlg* p) {
        EXPECT_EQ(p->m_hWnd->focusWidget(), Control(p, CAccountEditDlg::IDC_NAME));
        p->EndDialog(IDCANCEL);
    });
    edit.DoModal();
    CChangePasswordDlg change;
    script.Then<CChangePasswordDlg>([&](CChangePasswordDlg* p) {
        EXPECT_EQ(p->m_hWnd->focusWidget(), Control(p, CChangePasswordDlg::IDC_OLD));
        p->EndDialog(IDCANCEL);
    });
    change.DoModal();

    // A new account's confirmation: the password is filled, the confirmation
    // is typed, and Enter creates it.
    CPasswordConfirmDlg confirm;
    // Filled in before DoModal, which shows it in the password field. That leaves the confirmation
    // as the first field to type in.
    confirm.m_strPassword = "abc";
    script.Then<CPasswordConfirmDlg>([&](CPasswordConfirmDlg* p) {
        EXPECT_EQ(p->m_hWnd->focusWidget(), Control(p, CPasswordConfirmDlg::IDC_CONFIRM));
        TypeKeys(p, "abc");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(p->m_hWnd->focusWidget(), &enter);
        // If Enter did not close the dialog, this lets DoModal return so that the test fails on
        // the result and does not hang.
        if (p->IsWindowVisible()) p->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(confirm.DoModal(), IDOK);
    EXPECT_EQ(CString(confirm.m_strPassword), "abc");
    EXPECT_EQ(CString(confirm.m_strConfirm), "abc");
    EXPECT_TRUE(Texts().empty());
}


void PressEnter(CDialog* p)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(p->m_hWnd->focusWidget(), &enter);
}

// Enter after the old password (修改密码), after a new account's name
// (新增帐号) or in an empty confirmation: the account is left without a
// password only when the user answers the question with Yes; No (the
// default) keeps the dialog open with the focus on the password to type.
TEST_F(AccountDlgTest, AnAccountIsLeftWithoutAPasswordOnlyWhenTheUserSaysSo)
{
    WriteAccount("alpha", {}, "pw1", 0);
    const std::string before = ReadFileBytes(AccountReal("alpha"));
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "Yes" : "No");
        // The two pointers are compared after the dialog has closed, so they serve as addresses
        // only and must not be dereferenced. pFocusAfterNo stays null when Enter closed the
        // dialog.
        struct Outcome
        {
            int nResult = 0;
            bool bAsked = false;
            QWidget* pFocusAfterNo = nullptr;
            QWidget* pPassword = nullptr;
        };
        // Runs one dialog with the queued answer. The step is registered for the base class
        // CDialog, so the same code serves all three dialogs; fill types what comes before the
        // missing password.
        auto run = [&](CDialog& dlg, int nPasswordID, const std::function<void(CDialog*)>& fill) {
            Outcome out;
            m_boxes.Clear();
            m_boxes.QueueAnswer(nAnswer);
            DialogScript script;
            script.Then<CDialog>([&](CDialog* p) {
                fill(p);
                PressEnter(p);
                out.bAsked = m_boxes.Shown("没有输入密码,帐户将不设密码,任何人都能打开它。确认不设密码吗?");
                // Has to be read while the dialog is open, because its controls are looked up
                // through the dialog.
                out.pPassword = Control(p, nPasswordID);
                if (p->IsWindowVisible()) {
                    out.pFocusAfterNo = p->m_hWnd->focusWidget();
                    p->EndDialog(IDCANCEL);
                }
            });
            out.nResult = dlg.DoModal();
            EXPECT_EQ(m_boxes.Boxes().size(), 1u);
            if (!m_boxes.Boxes().empty()) {
                // MB_DEFMASK keeps only the default-button bits of the box type. The second button
                // is No, so a further careless Enter does not remove the password.
                EXPECT_EQ(m_boxes.Boxes()[0].type & MB_DEFMASK, MB_DEFBUTTON2);
            }
            return out;
        };
        auto check = [&](const Outcome& out, const char* pszWhat) {
            EXPECT_TRUE(out.bAsked) << pszWhat;
            // Yes must let the dialog close with IDOK. With No it is still open, and the step
            // above ends it with IDCANCEL.
            EXPECT_EQ(out.nResult, nAnswer == IDYES ? IDOK : IDCANCEL) << pszWhat;
            if (nAnswer == IDNO) {
                EXPECT_EQ(out.pFocusAfterNo, out.pPassword) << pszWhat;
            }
        };

        CChangePasswordDlg change;
        check(run(change, CChangePasswordDlg::IDC_NEW,
                  [](CDialog* p) {
                      static_cast<CComboBox*>(p->GetDlgItem(CChangePasswordDlg::IDC_NAME))->SelectString(-1, "alpha");
                      // The keys go to the old password, which has the focus at opening. The new
                      // password stays empty, so that is where the focus must be after No.
                      TypeKeys(p, "pw1");
                  }),
              "修改密码");
        CAccountEditDlg edit;
        check(run(edit, CAccountEditDlg::IDC_PASSWORD, [](CDialog* p) { TypeKeys(p, "beta"); }), "新增帐号");
        CPasswordConfirmDlg confirm;
        // Nothing is filled in, so password and confirmation are equal but both empty. That must
        // lead to the question and not count as a successful match.
        check(run(confirm, CPasswordConfirmDlg::IDC_PASSWORD, [](CDialog*) {}), "密码确认");
    }
    // The dialogs wrote nothing themselves.
    EXPECT_EQ(ReadFileBytes(AccountReal("alpha")), before);
}

}  // namespace
