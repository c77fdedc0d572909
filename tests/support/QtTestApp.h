// The one widget application object of a test program.
#pragma once

namespace testsupport {

// Creates the QApplication once (under the offscreen platform unless
// another is set), left to the end of the process. Like the program, it
// does not quit when its last window closes: a test that closes a dialog
// would otherwise leave a quit behind that ends the next dialog's loop.
void EnsureQtApp(const char* pszName = "test");

}  // namespace testsupport
