#!/usr/bin/python3
"""Sends client messages of a type no program knows to an X window.

  client_messages.py WINDOW COUNT

Qt's X platform warns once for each such message, so the program under
test hears COUNT warnings. Talks to the X server through libxcb (ctypes).
"""

import ctypes
import struct
import sys

window, count = int(sys.argv[1], 0), int(sys.argv[2])
xcb = ctypes.CDLL("libxcb.so.1")
xcb.xcb_connect.restype = ctypes.c_void_p
xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
xcb.xcb_send_event.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_char_p]
xcb.xcb_flush.argtypes = [ctypes.c_void_p]
xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
xcb.xcb_get_input_focus.restype = ctypes.c_uint
xcb.xcb_get_input_focus.argtypes = [ctypes.c_void_p]
xcb.xcb_get_input_focus_reply.restype = ctypes.c_void_p
xcb.xcb_get_input_focus_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
libc = ctypes.CDLL(None)
libc.free.argtypes = [ctypes.c_void_p]

connection = xcb.xcb_connect(None, None)
if xcb.xcb_connection_has_error(connection):
    sys.exit("client_messages.py: cannot connect to the X server")
# A type no window takes messages of: a predefined atom, so that nothing
# is interned first.
atom = 1   # PRIMARY
CLIENT_MESSAGE = 33
event = struct.pack("=BBHII5I", CLIENT_MESSAGE, 32, 0, window, atom, 0, 0, 0, 0, 0)
for _ in range(count):
    xcb.xcb_send_event(connection, 0, window, 0, event)
# A round trip: the server has sent every message before this client leaves.
libc.free(xcb.xcb_get_input_focus_reply(connection, xcb.xcb_get_input_focus(connection), None))
xcb.xcb_disconnect(connection)
