#pragma once

#include <string>

class QWidget;

// The standard error report: a critical message box titled with the
// application's title, the message ending in ".".
void showErrorReport(QWidget* parent, const std::string& message);
