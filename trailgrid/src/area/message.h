// The library's modal message: passes title and text to the installed handler.
#ifndef TRAILGRID_MESSAGE_H
#define TRAILGRID_MESSAGE_H

void ShowMessage(const char* title, const char* text);

#endif
