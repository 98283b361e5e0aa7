/*
 * Formats printf-style to standard output, flushed at once for every message, or to standard
 * error.
 */
#include "messages.h"

#include <cstdarg>
#include <cstdio>

const char *program_name = "orvane";

void printMessage(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stdout, format, arguments);
    va_end(arguments);
    fflush(stdout);
}

void printError(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
}
