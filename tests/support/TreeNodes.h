// Finding a tree control's nodes by their texts, as a user finds them.
#pragma once

#include "platform/ControlsList.h"

namespace testsupport {

// The child of a root node with the texts given, NULL when absent.
inline HTREEITEM FindTreeNode(const CTreeCtrl& tree, const CString& strRoot, const CString& strChild)
{
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        if (tree.GetItemText(h) != strRoot) continue;
        for (HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
            if (tree.GetItemText(c) == strChild) return c;
    }
    return nullptr;
}

}  // namespace testsupport
