// The user-facing fatal error of the installer core.

#include "ui_fatal.h"

#include <cstdarg>
#include <cstdio>

#include "install_ui.h"

void ui_fatal_error(const char *fmt, ...)
{
    char text[8192];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (setup_ui.prompt)
        setup_ui.prompt(text, RESPONSE_OK);
    else
        std::fprintf(stderr, "%s\n", text);
    request_abort();
}
