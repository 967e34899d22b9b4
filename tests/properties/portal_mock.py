'''A stand-in for the desktop portal's screenshot interface, for python3-dbusmock.

PickColor(parent_window, options) returns the request object's path, made as
the portal makes it from the caller's unique name and the options'
"handle_token", and a moment later answers on that object with the signal
org.freedesktop.portal.Request.Response(response, results).

Parameters (JSON):
  colour:   [r, g, b]  the colour picked, each 0 to 1 (results "color", (ddd));
                       a text entry is read by float() ("nan", "inf", "-inf"),
                       and null leaves "color" out of the answer
  response: 0          0 picked, 1 cancelled by the user, 2 failed
  version:  2          the interface's "version" property (PickColor needs 2)
  unanswered: 0        how many picks, the first ones, get no answer at all
'''

import dbus
import dbus.lowlevel
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Screenshot'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'version': dbus.UInt32(parameters.get('version', 2))},
                                                   signature='sv'))
    mock.portal_colour = parameters.get('colour', [0.0, 0.0, 0.0])
    mock.portal_response = parameters.get('response', 0)
    mock.portal_unanswered = parameters.get('unanswered', 0)


def respond(mock, path):
    results = dbus.Dictionary({}, signature='sv')
    if mock.portal_response == 0 and mock.portal_colour is not None:
        results['color'] = dbus.Struct([dbus.Double(float(c)) for c in mock.portal_colour], signature='ddd',
                                       variant_level=1)
    signal = dbus.lowlevel.SignalMessage(path, REQUEST_IFACE, 'Response')
    signal.append(dbus.UInt32(mock.portal_response), results, signature='ua{sv}')
    for location in mock.locations:
        location[0].send_message(signal)
    mock.log(f'emit {path} {REQUEST_IFACE}.Response {mock.portal_response}')
    return False


@dbus.service.method(MAIN_IFACE, in_signature='sa{sv}', out_signature='o', sender_keyword='sender')
def PickColor(self, parent_window, options, sender=None):
    token = str(options.get('handle_token', 'mock'))
    path = MAIN_OBJ + '/request/' + sender[1:].replace('.', '_') + '/' + token
    # The answer follows the reply, as the user's pick does.
    if self.portal_unanswered > 0:
        self.portal_unanswered -= 1
        self.log(f'no answer for {path}')
    else:
        GLib.timeout_add(50, respond, self, path)
    return dbus.ObjectPath(path)
