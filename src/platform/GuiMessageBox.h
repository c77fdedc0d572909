// The real message box: the application installs it at start-up so that
// AfxMessageBox and MessageBox show a Qt box (tests keep their recorder).
#pragma once

// Installs the box as the message-box hook. Needs the GUI application.
void InstallGuiMessageBox();
