// One editor holds one document: each file after the first opens in an
// editor process of its own, as if it had been named alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class ProcessLauncher;
class QWidget;

// Starts `program` with "-- file" for each of `files`. `started` counts the
// editors started so far and goes up by each one: editors are told apart by
// it, so the same file named twice opens twice. A file whose editor cannot
// be started is reported over `window`.
void startFurtherEditors(ProcessLauncher& launcher, const std::string& program,
                         const std::vector<std::string>& files, QWidget* window, size_t& started);

// This program's own file, as bytes.
std::string editorProgram();
