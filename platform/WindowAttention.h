#pragma once

class QWidget;

// Sets a top-level window up to come up without taking the keyboard from the window the user types
// in: it never asks for the focus, it stays above the other windows, and while the window manager
// maps it it takes no keyboard input, as some managers give every new window the focus whatever it
// asks. Once it is on the screen a click or the desktop's window switch gives it the keyboard as any
// window. Called once, before the window is first shown.
void ShowWithoutFocus(QWidget& window);

// Brings a shown window above the others without taking the keyboard, and asks the window manager for
// the user's attention to it (its taskbar entry is marked) until the user activates it.
void AskAttention(QWidget& window);

// Raises a shown window again when another window now covers it, where no window manager keeps
// windows above the others itself (none, or one without the desktop standard's layers).
void KeepAbove(QWidget& window);
