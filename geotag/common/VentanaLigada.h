#pragma once
// A tool window that belongs to another window without being its child:
// it stays above that window and answers while that window is modal, yet
// each keeps its own lifetime (both are program-wide windows).
class QWidget;

void LigaVentana(QWidget* window, QWidget* owner);
