// Installs the Qt WebEngine browser as the program's embedded browser (this
// shared library's one entry; the program loads it with its first browser,
// InstallWebBrowserModule). The
// engine itself (its threads, its helper processes, tens of megabytes) starts
// with the first browser made, so a program that shows its window first
// pays for it afterwards.
#pragma once

#include <functional>

#include "platform/WebBrowser.h"

class QMenu;
class QWebEnginePage;

// onEngineStarted runs once, right after the engine has started: the engine
// resets the process's signal handlers as it starts, so the program sets its
// own again there.
void InstallWebEngineBrowser(std::function<void()> onEngineStarted = {});
// The same for the program's loader (WEB_BROWSER_MODULE_ENTRY).
extern "C" void InstallWebBrowserLibrary(const std::function<void()>* pOnEngineStarted);

// Leaves on a right-click menu of the page only the engine's commands that
// work in the program (it opens no other window or tab and saves nothing),
// with no separator at an end or beside another.
void KeepWorkingEngineActions(QMenu* pMenu, QWebEnginePage* pPage);

// TRUE when a renderer of the display's OpenGL (its GL_RENDERER text; empty
// when no context could be made) draws in software: the engine then renders
// without a GPU process instead of waiting on one that cannot work.
BOOL IsSoftwareGlRenderer(const char* pszRenderer);
