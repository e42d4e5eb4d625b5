#pragma once

#include <QString>

// What the display itself answers, asked once Qt has failed to open it.

enum class XAnswer {
    NotAsked,
    NoServer,       // nothing takes a connection where xcb connects
    Refused,        // the server refused the set-up, with its reason
    BadName,        // xcb cannot read the display's name
    NoSuchScreen,   // the server has no screen of that number
    Connects,       // xcb connects now: Qt failed for another reason
    OtherError,
};

// xcb's answer for DISPLAY.
XAnswer AskXServer();

// The Wayland display Qt opens (WAYLAND_DISPLAY, or wayland-0), and whether
// something takes connections at its socket: Qt's Wayland platform reports
// only the system's error, and a missing socket is what it could not open.
QString WaylandDisplayName();
bool CompositorListens();
