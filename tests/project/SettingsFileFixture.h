#pragma once
// The editor settings file "data.bin" as the editor writes it with every
// default, laid out field by field from the record's table.
#include "TestSupport.h"

#include <QByteArray>

namespace fixture {

inline QByteArray DefaultSettingsFile()
{
    QByteArray b = testsupport::hex("11A111A1 | 38010000 | 01000000 | 00000000 | 00000000 | 01000000 | 01000000"
                                    "| 0000803F | 0000803F | 0000803F | 01000000 | 01000000 | 00000000 | 00000000");
    b.append(QByteArray(256, '\0'));
    return b;
}

} // namespace fixture
