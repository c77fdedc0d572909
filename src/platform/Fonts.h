// The Windows font families the system names, mapped to installed fonts.
#pragma once

// Maps, once for the process, 宋体 and 新宋体 to AR PL UMing CN, 楷体_GB2312 to
// AR PL UKai CN, Arial and Times New Roman to Liberation Sans and Liberation
// Serif and System to WenQuanYi Micro Hei, with WenQuanYi Micro Hei behind
// every family for the characters a font lacks. The first font that is drawn
// or measured calls it; the application may call it at start. Needs the GUI
// application object.
void InstallFontSubstitutions();
