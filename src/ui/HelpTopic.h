#pragma once

class QWidget;

// Opens the help on a window's topic number (F1 in the windows that set one).
void ShowHelpTopic(QWidget* parent, int topic);
// F1 in window opens the help on topic.
void InstallHelpKey(QWidget* window, int topic);
