// Every line the program writes for its user goes out through one of these
// two, one for each stream.
#pragma once

// The name the program was started by (argv[0]), for the messages that
// name it.
extern const char *program_name;

// printf to standard output, flushed at once: a session's log or a pipe
// gets the message even when the process is ended by a signal next.
void printMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// printf to standard error.
void printError(const char *format, ...) __attribute__((format(printf, 1, 2)));
