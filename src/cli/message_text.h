// The texts osvane-cli shows for catalog keys: the catalog's text when it has one, the
// built-in English text otherwise, always with the key so that a missing catalog still
// says what happened.
#ifndef OSVANE_CLI_MESSAGE_TEXT_H
#define OSVANE_CLI_MESSAGE_TEXT_H

#include <cstdio>
#include <functional>
#include <string>

// Gives the text of a "message" key; the commands take one so that tests can fix the texts.
using MessageLookup = std::function<std::string(const char* key)>;

// The catalog (lang.ini beside the executable), then the built-in text, then "".
std::string CatalogOrBuiltinText(const char* key);

// "[1021] No GPS receiver is connected. ..." or "[1021]" when no text is known.
std::string KeyedText(const char* key, const MessageLookup& lookup = CatalogOrBuiltinText);

// Writes "osvane-cli: <text>" and a line end to `err`.
void PrintError(const std::string& text, std::FILE* err = stderr);

#endif
