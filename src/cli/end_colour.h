// The colour of a run's end on a terminal, for a glance from across the bench: complete in
// green; cut short, stopped, refused and every other error of the tool in red.
#ifndef OSVANE_CLI_END_COLOUR_H
#define OSVANE_CLI_END_COLOUR_H

#include <cstdio>
#include <optional>
#include <string>

// --color: auto (the default), always or never.
enum class ColourChoice { Auto, Always, Never };

// The choice a word of --color names; none for any other word.
std::optional<ColourChoice> ColourChoiceNamed(const std::string& word);

// Whether the end is coloured: never under Never; always under Always, as the caller asked;
// under Auto only on a terminal that shows colour and while NO_COLOR (`noColour`, null when
// unset) is unset or empty.
bool ColourWanted(ColourChoice choice, bool terminalShowsColour, const char* noColour);

// The process's choice, from the command line before any line is written; Auto until then.
void SetColourChoice(ColourChoice choice);

enum class EndTone { Good, Bad };

// `text` between the tone's colour and the reset where the process's choice, NO_COLOR and
// `stream` want colour; as it stands otherwise.
std::string InEndColour(std::FILE* stream, const std::string& text, EndTone tone);

// Writes `text` as WriteMessage does (wrapped on a terminal, a line end after it), in the
// tone's colour where it is wanted: the colour does not count in the wrapping.
void WriteEndLine(std::FILE* stream, const std::string& text, EndTone tone);

#endif
