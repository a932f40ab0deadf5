#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "outside_tool.h"

// Sounds made by ffmpeg and tag checks by outside readers (mutagen under Debian's python, eyeD3,
// id3v2). A missing tool fails the test: nothing is skipped.
namespace tagtest {

using namespace Qt::StringLiterals;

using testsupport::runToolApart;
using testsupport::ToolRun;

// A short sound made by ffmpeg from a sine: `args` choose codec and container.
inline void makeSound(const QString& path, const QStringList& args, double seconds = 1.0) {
    testsupport::runTool(
        u"ffmpeg"_s,
        QStringList{u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                    u"sine=frequency=440:sample_rate=44100:duration="_s + QString::number(seconds),
                    u"-ac"_s, u"2"_s} +
            args + QStringList{path});
}

inline void makeMp3(const QString& path, double seconds = 1.0) {
    // Without the ID3v2 tag that ffmpeg writes by default: each test chooses the file's tags.
    makeSound(path, {u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, u"-id3v2_version"_s, u"0"_s},
              seconds);
}

// Runs a python script under /usr/bin/python3 with mutagen; the script's output, trimmed.
inline QString python(const QString& script, const QStringList& args = {}) {
    const ToolRun r = runToolApart(u"/usr/bin/python3"_s, QStringList{u"-c"_s, script} + args);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out.trimmed();
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tags a file with mutagen as ID3v2.3: `frames` maps identifiers to texts (TXXX, WXXX, UFID,
// USER, COMM and W*** built from the one text; "UFID" carries the program's owner, "UFID:owner"
// another's, "TXXX:description" a described TXXX).
inline const QString kMutagenTagger = uR"(
import sys, json
from mutagen.id3 import ID3, Frames, TXXX, WXXX, UFID, USER, COMM, ID3NoHeaderError
path, frames = sys.argv[1], json.loads(sys.argv[2])
try:
    tag = ID3(path, translate=False)
except ID3NoHeaderError:
    tag = ID3()
for k, v in frames.items():
    if k == 'TXXX': tag.add(TXXX(encoding=1, desc='', text=[v]))
    elif k == 'WXXX': tag.add(WXXX(encoding=0, desc='', url=v))
    elif k == 'UFID': tag.add(UFID(owner='http://tarvik.fr/feedmill', data=v.encode()))
    elif k.startswith('UFID:'): tag.add(UFID(owner=k[5:], data=v.encode()))
    elif k.startswith('TXXX:'): tag.add(TXXX(encoding=1, desc=k[5:], text=[v]))
    elif k == 'USER': tag.add(USER(encoding=1, lang='fre', text=v))
    elif k.startswith('COMM'): tag.add(COMM(encoding=1, lang='fre', desc=k[4:], text=[v]))
    elif k.startswith('W'): tag.add(Frames[k](url=v))
    else: tag.add(Frames[k](encoding=1, text=[v]))
tag.save(path, v2_version=3)
)"_s;

// Reads every frame of a file's ID3v2 tag with mutagen, without its upgrades: one line per frame,
// "ID=text", then "version=2.3".
inline const QString kMutagenReader = uR"(
import sys
from mutagen.id3 import ID3
tag = ID3(sys.argv[1], translate=False)
for f in tag.values():
    k = f.FrameID
    if k == 'UFID': print(k + '=' + f.owner + '|' + f.data.decode('utf-8'))
    elif k == 'WXXX': print(k + '=' + f.desc + '|' + f.url)
    elif k == 'TXXX': print(k + '=' + f.desc + '|' + '/'.join(f.text))
    elif k == 'USER': print(k + '=' + f.lang + '|' + f.text)
    elif k == 'COMM': print(k + '=' + f.lang + '|' + f.desc + '|' + '/'.join(f.text))
    elif k == 'APIC': print(k + '=' + f.desc + '|' + f.mime + '|' + str(len(f.data)))
    elif k.startswith('W'): print(k + '=' + f.url)
    else: print(k + '=' + '/'.join(str(t) for t in f.text))
print('version=%d.%d' % tag.version[:2])
)"_s;

// The whole result of a write: every ID3v2 frame as "ID=text" (mutagen, translate=False; APIC
// "description|mime|md5 of the data", COMM "description|text" with line breaks as "\n"), then
// "version=2.3", or "none" without an ID3v2 tag; last the ID3v1 tag of the last 128 bytes,
// "v1=title|artist|album|year|comment", or "v1=" when they do not start with "TAG".
inline const QString kTagsAndV1Reader = uR"(
import sys, hashlib
from mutagen.id3 import ID3, ID3NoHeaderError
path = sys.argv[1]
try:
    tag = ID3(path, translate=False)
    for f in tag.values():
        k = f.FrameID
        if k == 'APIC': print(k + '=' + f.desc + '|' + f.mime + '|' + hashlib.md5(f.data).hexdigest())
        elif k == 'COMM': print(k + '=' + f.desc + '|' + '/'.join(f.text).replace('\r', '\\r').replace('\n', '\\n'))
        elif k == 'UFID': print(k + '=' + f.data.decode('utf-8'))
        elif k.startswith('W'): print(k + '=' + f.url)
        elif k == 'USER': print(k + '=' + f.text)
        else: print(k + '=' + '/'.join(str(t) for t in f.text))
    print('version=%d.%d' % tag.version[:2])
except ID3NoHeaderError:
    print('none')
data = open(path, 'rb').read()[-128:]
if data[:3] == b'TAG':
    f = lambda a, b: data[a:b].rstrip(b'\0 ').decode('latin-1')
    print('v1=' + '|'.join([f(3, 33), f(33, 63), f(63, 93), f(93, 97), f(97, 127)]))
else:
    print('v1=')
)"_s;

// The kinds of tag a file holds, as outside readers find them: "ID3" and "APEv2" when mutagen's
// readers of those tags succeed, "v1" when the last 128 bytes start with "TAG"; joined by blanks,
// empty when there is none.
inline QString tagKinds(const QString& file) {
    const QString found = python(uR"(
import sys
from mutagen.id3 import ID3
from mutagen.apev2 import APEv2
found = []
for reader in (ID3, APEv2):
    try:
        reader(sys.argv[1]); found.append(reader.__name__)
    except Exception:
        pass
print(' '.join(found))
)"_s,
                                 {file});
    const bool v1 = fileBytes(file).right(128).startsWith("TAG");
    return (found + (v1 ? u" v1"_s : QString())).trimmed();
}

} // namespace tagtest
