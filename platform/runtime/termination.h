// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the program has been asked to end. Waits that must not outlast the program give up
// when it is set; the application object sets it.
bool TerminationRequested();
void SetTerminationRequested(bool requested);
// Makes TerminationRequested() ask `requested` instead: a module loaded on its own, with its own
// copy of this flag, follows the program's.
void FollowTermination(bool (*requested)());
