#pragma once
// The prompt output line as code without windows reaches it. Every line
// goes to the output the application object installs (its own PrintOutput,
// which hands the line to the main window's pane), or to standard error
// while none is installed.
#include <QString>

#include <functional>

// Appends a line to the prompt output; safe from any thread.
void PrintOutput(const QString& text);

// Whether a line reports an error: it begins with "ERROR" or "错误" (either
// language, as some build steps print theirs in English) or ends with
// "  ERROR".
bool IsErrorLine(const QString& text);
// How many error lines this thread has printed so far; the compile driver
// tells by it that a step it ran reported a failure.
unsigned ErrorLinesOfThisThread();

using OutputSink = std::function<void(const QString&)>;
// Counts the line when it reports an error, then hands it to `sink`, or
// without one writes it to standard error.
void DeliverOutputLine(const OutputSink& sink, const QString& text);

// The function PrintOutput passes each line to; nullptr goes back to
// standard error. The application object installs its own.
using OutputForwarder = void (*)(const QString&);
void SetOutputForwarder(OutputForwarder forwarder);
