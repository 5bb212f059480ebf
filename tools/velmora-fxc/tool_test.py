#!/usr/bin/env python3
"""Runs velmora-fxc on effect sources written here: a good source makes one
file per shipped feature set and level, named as the engine looks them up;
every fault (a header line, an unknown parameter, a program glslang refuses,
an unbalanced #if, a missing source or glslang) is named on stderr with exit
status 1 and no file written.
usage: tool_test.py TOOL GLSLANG"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from tool_check import check, finish  # noqa: E402

tool, glslang = sys.argv[1], sys.argv[2]

GOOD = """// A test effect.
#pragma velmora_effect Text
#pragma velmora_ship
#pragma velmora_quality 0 3
#if defined(VERTEX)
uniform mat4 sWorldViewProjectionMatrix;
layout(location = VELMORA_LOC_POSITION) in vec3 aPosition;
void main() { gl_Position = sWorldViewProjectionMatrix * vec4(aPosition, 1.0); }
#endif
#if defined(PIXEL)
uniform sampler2D sDiffuseMap;
void main() { oC0 = texture(sDiffuseMap, vec2(0.5)); }
#endif
"""


def run(folder, source, extra=()):
    path = os.path.join(folder, "effect.glsl")
    with open(path, "w") as f:
        f.write(source)
    out = os.path.join(folder, "out")
    os.makedirs(out, exist_ok=True)
    for name in os.listdir(out):
        os.remove(os.path.join(out, name))
    result = subprocess.run([tool, "--glslang", glslang] + list(extra) + [path, out], capture_output=True)
    return result, sorted(os.listdir(out))


with tempfile.TemporaryDirectory() as folder:
    stamp = os.path.join(folder, "effect.stamp")
    result, files = run(folder, GOOD, ["--stamp", stamp])
    check("good source", result.returncode == 0, result.stderr)
    check("good files", files == ["Text_Q1.z6fxb", "Text_Q4.z6fxb"], files)
    check("stamp", os.path.exists(stamp))
    result, files = run(folder, GOOD + "#pragma velmora_state ZWrite 0 DestBlend 3\n")
    check("pass states", result.returncode == 0 and files == ["Text_Q1.z6fxb", "Text_Q4.z6fxb"], result.stderr)
    # Every subset of the tags, as validation keeps them: SceneGlow honours
    # skinning only, so the bump map folds away.
    every = GOOD.replace("effect Text", "effect SceneGlow").replace("velmora_quality 0 3", "velmora_quality 0")
    result, files = run(folder, every.replace("velmora_ship\n", "velmora_ship_every _SKN _BMP\n"))
    check("ship every subset", result.returncode == 0 and files == ["SceneGlow_Q4.z6fxb", "SceneGlow_SKN_Q4.z6fxb"],
          (result.stderr, files))
    # Comments go from the stored programs, their lines stay: glslang names the source's line.
    result, files = run(folder, GOOD.replace("vec4(aPosition, 1.0); }", "vec4(aPosition, 1.0) } // no semicolon"))
    check("errors name the source line", b"ERROR: 0:8:" in result.stderr and files == [], result.stderr)

    faults = [
        ("no effect line", GOOD.replace("#pragma velmora_effect Text\n", ""), "velmora_effect"),
        ("unknown type", GOOD.replace("effect Text", "effect Texts"), "\"Texts\" is no effect type"),
        ("unknown feature", GOOD.replace("velmora_ship", "velmora_ship _XYZ"), "\"_XYZ\" is no effect feature tag"),
        ("unknown feature of every", GOOD.replace("velmora_ship", "velmora_ship_every _SKN _XYZ"),
         "\"_XYZ\" is no effect feature tag"),
        ("unreadable condition", GOOD + "#if defined(PIXEL) &&\n#endif\n", "cannot read the condition"),
        ("unknown variance", GOOD + "#pragma velmora_variance _NOPE\n", "\"_NOPE\" is no variance tag"),
        ("unknown state", GOOD + "#pragma velmora_state ZWrites 1\n", "\"ZWrites\" is no render state a pass sets"),
        ("state too wide", GOOD + "#pragma velmora_state ZWrite 2\n", "\"2\" is no value of ZWrite (0 to 1)"),
        ("state without value", GOOD + "#pragma velmora_state ZWrite\n", "pairs of a state name and a value"),
        ("unknown parameter", GOOD.replace("sDiffuseMap", "sDiffuseMapp"), "\"sDiffuseMapp\" is no shader parameter"),
        ("wrong type", GOOD.replace("mat4 sWorld", "vec4 sWorld"), "is not a vec4"),
        ("unbalanced if", GOOD + "#if defined(PIXEL)\n", "#if without #endif"),
        ("glslang refuses", GOOD.replace("vec4(aPosition, 1.0); }", "vec4(aPosition, 1.0) }"), "glslang refused"),
    ]
    for name, source, message in faults:
        result, files = run(folder, source)
        err = result.stderr.decode(errors="replace")
        check(name + " fails", result.returncode == 1, err)
        check(name + " says why", message in err and err.startswith("velmora-fxc: "), err)
        check(name + " writes nothing", files == [], files)

    # Includes: read from the source's folder, once each, never from outside it.
    os.makedirs(os.path.join(folder, "inc"), exist_ok=True)

    def write(name, text):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)

    vertex_start = GOOD.index("#if defined(VERTEX)")
    vertex_end = GOOD.index("#endif", vertex_start) + len("#endif\n")
    write("inc/vertex.glsl", "#include \"inc/empty.glsl\"\n" + GOOD[vertex_start:vertex_end])
    write("inc/empty.glsl", "// nothing\n")
    shared = GOOD[:vertex_start] + "#include \"inc/vertex.glsl\"\n#include \"inc/vertex.glsl\"\n" + GOOD[vertex_end:]
    result, files = run(folder, shared)
    check("include", result.returncode == 0, result.stderr)
    check("include files", files == ["Text_Q1.z6fxb", "Text_Q4.z6fxb"], files)

    write("inc/loop.glsl", "#include \"inc/loop2.glsl\"\n")
    write("inc/loop2.glsl", "#include \"inc/loop.glsl\"\n")
    write("inc/bad.glsl", "uniform vec4 sNotAParameter;\n")
    outside = os.path.join(os.path.dirname(folder), os.path.basename(folder) + "-outside.glsl")
    include_faults = [
        ("include loop", "#include \"inc/loop.glsl\"\n", "\"inc/loop.glsl\" includes itself"),
        ("include outside", "#include \"../" + os.path.basename(outside) + "\"\n", "is outside the source folder"),
        ("include absolute", "#include \"/etc/hostname\"\n", "is not a name inside the source folder"),
        ("include missing", "#include \"inc/none.glsl\"\n", "cannot read \"inc/none.glsl\""),
        ("include unquoted", "#include <inc/empty.glsl>\n", "#include takes one name in double quotes"),
        ("fault in an include", "#if defined(PIXEL)\n#include \"inc/bad.glsl\"\n#endif\n", "inc/bad.glsl:1:"),
    ]
    with open(outside, "w") as f:
        f.write("// outside\n")
    try:
        for name, lines, message in include_faults:
            result, files = run(folder, GOOD + lines)
            err = result.stderr.decode(errors="replace")
            check(name + " fails", result.returncode == 1, err)
            check(name + " says why", message in err, err)
            check(name + " writes nothing", files == [], files)
    finally:
        os.remove(outside)

    result, files = run(folder, GOOD, ["--glslang", os.path.join(folder, "no-such-glslang")])
    check("no glslang", result.returncode == 1 and b"cannot run" in result.stderr, result.stderr)
    result = subprocess.run([tool, os.path.join(folder, "missing.glsl"), folder], capture_output=True)
    check("missing source", result.returncode == 1 and b"cannot read" in result.stderr, result.stderr)

finish()
