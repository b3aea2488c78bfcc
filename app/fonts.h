// The window names its fonts as the Windows original does; on Linux they
// are mapped onto the free fonts the setup installs.
#ifndef APP_FONTS_H_
#define APP_FONTS_H_

namespace app {

// Call once, before any widget exists.
void InstallFontSubstitutes();

}  // namespace app

#endif  // APP_FONTS_H_
