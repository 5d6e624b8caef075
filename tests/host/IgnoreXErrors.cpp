// Kept apart: Xlib's macros clash with other headers.
#include <X11/Xlib.h>

// Without a window manager some atoms that the framework asks for do not
// exist yet; like any host, keep running past such X errors.
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
