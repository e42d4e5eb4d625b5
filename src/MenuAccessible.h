#pragma once

// The menu's commands as assistive tools see them: menu items as Qt shows
// them, except that their press action runs the command from the event
// loop. Qt answers a tool's press only once the command has returned, and a
// command that shows a box returns when the box closes: the tool would wait
// for the box (or give up on it). A click or a key on the menu still runs
// the command at once. Once per process.
void InstallMenuAccess();
