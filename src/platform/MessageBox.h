// Message boxes go through one function with a hook: the program installs
// the real box at start-up, tests install a recorder, and without a hook the
// default answer comes back at once.
#pragma once

#include <functional>

#include "platform/CString.h"

// Buttons
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Answers
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The caption AfxMessageBox shows, and any box given an empty caption: the
// application's title, set as it starts.
CString GetMessageBoxCaption();
void SetMessageBoxCaption(const CString& caption);

// Shows a box with the caption from SetMessageBoxCaption.
int AfxMessageBox(const CString& text, UINT type = MB_OK);
int MessageBox(const CString& text, const CString& caption, UINT type);
// Tells at once that what the user changed could not be written to its file
// ("保存<what>出错，操作失败！"): the change was not kept.
void ReportSaveFailure(const CString& strWhat);

// As MessageBox, for a box that must not hold the program for ever (one
// shown as it ends, perhaps with nobody at the screen): when no button is
// pressed within nMilliseconds it closes by itself with its default answer.
int MessageBoxTimeout(const CString& text, const CString& caption, UINT type, UINT nMilliseconds);
// For a hook: the time limit of the box it is asked to show (0: none).
UINT GetMessageBoxTimeout();

// The answer a box gives when nobody presses a button: its default button
// (MB_DEFBUTTONn) among the buttons its type shows.
int GetDefaultMessageBoxAnswer(UINT type);

// Shows a box and returns the button pressed. Called on whatever thread the
// box is shown from.
using MessageBoxHook = std::function<int(const CString& text, const CString& caption, UINT type)>;
// Installs a hook (an empty one removes it) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
