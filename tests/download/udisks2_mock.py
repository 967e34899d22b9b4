'''A stand-in for the system's disk service udisks2, for python3-dbusmock.

Parameters (JSON):
  disks:   {"sdb": "/path/of/the/disk/file", ...}  block objects that OpenDevice opens
  mounted: {"sdb1": "/media/user/LUMIO", ...}      file systems mounted until Unmount
  refuse:  true                                    OpenDevice answers as polkit's refusal
  refuse_unmount: true                             Unmount answers as polkit's refusal
'''

import dbus

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
SYSTEM_BUS = True

BLOCK = 'org.freedesktop.UDisks2.Block'
FILESYSTEM = 'org.freedesktop.UDisks2.Filesystem'
PREFIX = '/org/freedesktop/UDisks2/block_devices/'


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'Version': '2.9.4'}, signature='sv'))
    refuse = parameters.get('refuse', False)
    for name, path in parameters.get('disks', {}).items():
        if refuse:
            code = ("raise dbus.exceptions.DBusException('Not authorized to perform operation', "
                    "name='org.freedesktop.UDisks2.Error.NotAuthorizedDismissed')")
        else:
            # Only a read-write, exclusive open is given out.
            code = ("if args[0] != 'rw' or not (int(args[1].get('flags', 0)) & os.O_EXCL):\n"
                    "    raise dbus.exceptions.DBusException('bad mode', name='org.freedesktop.UDisks2.Error.Failed')\n"
                    f"fd = os.open({path!r}, os.O_RDWR)\n"
                    "ret = dbus.types.UnixFd(fd)\n"
                    "os.close(fd)")
        mock.AddObject(PREFIX + name, BLOCK,
                       {'Device': dbus.ByteArray(('/dev/' + name).encode() + b'\0')},
                       [('OpenDevice', 'sa{sv}', 'h', code)])
    if parameters.get('refuse_unmount', False):
        unmount = ("raise dbus.exceptions.DBusException('Not authorized to perform operation', "
                   "name='org.freedesktop.UDisks2.Error.NotAuthorizedDismissed')")
    else:
        unmount = f"self.Set({FILESYSTEM!r}, 'MountPoints', dbus.Array([], signature='ay'))"
    for name, point in parameters.get('mounted', {}).items():
        mock.AddObject(PREFIX + name, FILESYSTEM,
                       {'MountPoints': dbus.Array([dbus.ByteArray(point.encode() + b'\0')], signature='ay')},
                       [('Unmount', 'a{sv}', '', unmount)])
