// A parent window for tree tests: it records every notification a tree
// sends it (with the items, data, drag point and edited text) and answers
// each code as the test asks.
#pragma once

#include <map>
#include <vector>

#include "platform/Controls.h"

namespace treetest {

// What the parent saw of one notification.
struct Note
{
    int code = 0;
    UINT_PTR id = 0;
    CWnd* from = nullptr;
    UINT action = 0;
    HTREEITEM hOld = nullptr, hNew = nullptr;
    LPARAM lOld = 0, lNew = 0;
    POINT pt{};
    bool hasText = false;
    CString text;  // TVN_ENDLABELEDIT: the typed text
    CString editBoxText;  // the edit box's text while TVN_ENDLABELEDIT runs
};

class CTreeHost : public CWnd
{
public:
    std::vector<Note> notes;
    std::map<int, LRESULT> answers;
    CTreeCtrl* tree = nullptr;

    std::vector<int> Codes(bool withFocus = false) const
    {
        std::vector<int> out;
        for (const Note& n : notes)
            if (withFocus || (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS)) out.push_back(n.code);
        return out;
    }
    int Count(int code) const
    {
        int n = 0;
        for (const Note& x : notes) n += x.code == code;
        return n;
    }
    const Note* Last(int code) const
    {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->code == code) return &*it;
        return nullptr;
    }

protected:
    BOOL OnNotify(UINT, NMHDR* hdr, LRESULT* result) override
    {
        Note n;
        n.code = hdr->code;
        n.id = hdr->idFrom;
        n.from = hdr->hwndFrom;
        switch (hdr->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
            n.action = nm->action;
            n.hOld = nm->itemOld.hItem;
            n.hNew = nm->itemNew.hItem;
            n.lOld = nm->itemOld.lParam;
            n.lNew = nm->itemNew.lParam;
            n.pt = nm->ptDrag;
            break;
        }
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
            n.hNew = di->item.hItem;
            n.lNew = di->item.lParam;
            n.hasText = di->item.pszText != nullptr;
            if (di->item.pszText) n.text = di->item.pszText;
            if (tree && tree->GetEditControl()) n.editBoxText = tree->GetEditControl()->GetWindowText();
            break;
        }
        default: break;
        }
        notes.push_back(n);
        auto it = answers.find(hdr->code);
        *result = it == answers.end() ? 0 : it->second;
        return TRUE;
    }
};

}  // namespace treetest
