// A window whose class has no type information (see ForeignWindow.cpp).
#pragma once

class QObject;

// A new window that counts the key presses it receives in *pnKeys.
QObject* NewForeignWindow(int* pnKeys);
// Deletes it here, where its class is known.
void DeleteForeignWindow(QObject* pWindow);
