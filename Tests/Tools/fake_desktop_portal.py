#!/usr/bin/env python3
"""A desktop portal's opener for the tests, on the bus DBUS_SESSION_BUS_ADDRESS
names: it owns org.freedesktop.portal.Desktop and writes one line to the
record file for each call it takes, and one for each client that joins or
leaves the bus, so a test can tell what reached the portal and that its
connection went away again.

Lines (fields separated by tabs):
  ready
  came <unique name>            a client joined the bus
  gone <unique name>            a client left it
  OpenURI <sender> <parent window> <uri> <option count>
  OpenFile|OpenDirectory <sender> <parent window> <file the descriptor names>
      <O_PATH|O_RDONLY|other> <option count>

Modes: "answer" answers each call with a request handle, "refuse" with the
portal's NotAllowed error, "silent" never; "watch" owns no name at all and
only records the clients, as a bus without a portal.
"""

import fcntl
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.portal.Desktop"
OBJECT = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.OpenURI"


class Recorder:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8")

    def write(self, *fields):
        self.file.write("\t".join(str(field) for field in fields) + "\n")
        self.file.flush()


def descriptor_fields(fd):
    """What the descriptor names, read on this side, and how it was opened."""
    number = fd.take()
    try:
        target = os.readlink("/proc/self/fd/%d" % number)
        flags = fcntl.fcntl(number, fcntl.F_GETFL)
    finally:
        os.close(number)
    if flags & os.O_PATH:
        kind = "O_PATH"
    elif flags & os.O_ACCMODE == os.O_RDONLY:
        kind = "O_RDONLY"
    else:
        kind = "other"
    return target, kind


class Portal(dbus.service.Object):
    def __init__(self, bus, recorder, mode):
        super().__init__(bus, OBJECT)
        self.recorder = recorder
        self.mode = mode
        self.requests = 0
        self.unanswered = []

    def finish(self, reply, error):
        if self.mode == "refuse":
            error(dbus.exceptions.DBusException("not allowed here", name="org.freedesktop.portal.Error.NotAllowed"))
        elif self.mode == "silent":
            self.unanswered.append(reply)
        else:
            self.requests += 1
            reply(dbus.ObjectPath("/org/freedesktop/portal/desktop/request/fake/r%d" % self.requests))

    @dbus.service.method(INTERFACE, in_signature="ssa{sv}", out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def OpenURI(self, parent, uri, options, sender=None, reply=None, error=None):
        self.recorder.write("OpenURI", sender, parent, uri, len(options))
        self.finish(reply, error)

    @dbus.service.method(INTERFACE, in_signature="sha{sv}", out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def OpenFile(self, parent, fd, options, sender=None, reply=None, error=None):
        self.recorder.write("OpenFile", sender, parent, *descriptor_fields(fd), len(options))
        self.finish(reply, error)

    @dbus.service.method(INTERFACE, in_signature="sha{sv}", out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def OpenDirectory(self, parent, fd, options, sender=None, reply=None, error=None):
        self.recorder.write("OpenDirectory", sender, parent, *descriptor_fields(fd), len(options))
        self.finish(reply, error)


def main():
    mode, record = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    recorder = Recorder(record)

    def owner_changed(name, old_owner, new_owner):
        if name.startswith(":") and name != bus.get_unique_name():
            recorder.write("came" if new_owner else "gone", name)

    bus.add_signal_receiver(owner_changed, signal_name="NameOwnerChanged", dbus_interface="org.freedesktop.DBus",
                            bus_name="org.freedesktop.DBus", path="/org/freedesktop/DBus")
    keep = []
    if mode != "watch":
        keep.append(dbus.service.BusName(SERVICE, bus, do_not_queue=True))
        keep.append(Portal(bus, recorder, mode))
    # The match rule is in place once the bus has answered a call after it.
    bus.get_name_owner("org.freedesktop.DBus")
    recorder.write("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
