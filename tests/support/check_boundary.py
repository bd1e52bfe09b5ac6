#!/usr/bin/python3
# The boundary check: every function, member and variable that the public headers declare out
# of line must be exported by the built library (and, on Windows, be in its import library).
#
# The headers are parsed with libclang for the library's own target, so the names compared are
# the ones a host's object files ask for. Only declarations located in the scanned files count;
# inline bodies, pure, defaulted and deleted members, templates and constexpr values are
# compiled by the host itself and need nothing from the library.
import argparse
import ctypes
import os
import re
import subprocess
import sys

import clang.cindex as ci

K = ci.CursorKind
FUNCTIONS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION}
SCOPES = {K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}


class CXStringSet(ctypes.Structure):
    _fields_ = [("Strings", ctypes.POINTER(ci._CXString)), ("Count", ctypes.c_uint)]


_raw = ctypes.CDLL(ci.conf.get_filename())
_raw.clang_getCString.argtypes = [ci._CXString]
_raw.clang_getCString.restype = ctypes.c_char_p
_raw.clang_Cursor_getCXXManglings.argtypes = [ci.Cursor]
_raw.clang_Cursor_getCXXManglings.restype = ctypes.POINTER(CXStringSet)


def manglings(cursor):
    """Every symbol of a declaration: constructors and destructors have several variants."""
    if cursor.kind in (K.CONSTRUCTOR, K.DESTRUCTOR):
        s = _raw.clang_Cursor_getCXXManglings(cursor)
        if s:
            names = [_raw.clang_getCString(s.contents.Strings[i]).decode() for i in range(s.contents.Count)]
            if names:
                return names
    return [cursor.mangled_name]


def spelled(cursor, *words):
    return any(t.spelling in words for t in cursor.get_tokens())


def is_deleted(cursor):
    toks = [t.spelling for t in cursor.get_tokens()]
    return any(toks[i] == "=" and toks[i + 1] == "delete" for i in range(len(toks) - 1))


def qualified(cursor):
    parts = []
    c = cursor.semantic_parent
    while c is not None and c.kind != K.TRANSLATION_UNIT:
        if c.spelling:
            parts.append(c.spelling)
        c = c.semantic_parent
    return "".join(p + "::" for p in reversed(parts)) + cursor.displayname


def out_of_line(cursor):
    if cursor.kind in FUNCTIONS:
        if cursor.is_definition() or cursor.linkage != ci.LinkageKind.EXTERNAL:
            return False
        if cursor.kind in (K.CXX_METHOD, K.DESTRUCTOR, K.CONSTRUCTOR, K.CONVERSION_FUNCTION):
            if cursor.is_pure_virtual_method() or cursor.is_default_method() or is_deleted(cursor):
                return False
        body = cursor.get_definition()
        # A body later in a header is inline there.
        return body is None or body.location.file is None or not body.location.file.name.endswith(".h")
    if cursor.kind == K.VAR_DECL and cursor.linkage == ci.LinkageKind.EXTERNAL:
        if spelled(cursor, "inline", "constexpr"):
            return False
        if cursor.semantic_parent.kind in (K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL):
            return True
        return cursor.storage_class == ci.StorageClass.EXTERN and not cursor.is_definition()
    return False


def declarations(args):
    index = ci.Index.create()
    source = "".join('#include "%s"\n' % os.path.abspath(h) for h in args.header)
    tu = index.parse("boundary.cpp", args=["-x", "c++", "-std=c++20"] + args.clang_args,
                     unsaved_files=[("boundary.cpp", source)])
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        sys.exit("the public headers do not parse:\n" + "\n".join(str(d) for d in errors))
    scan = [os.path.abspath(p) for p in args.scan]

    def in_scope(cursor):
        f = cursor.location.file
        return f is not None and any(os.path.abspath(f.name).startswith(p) for p in scan)

    found = {}
    prefix = symbol_prefix(args)

    def walk(node):
        for c in node.get_children():
            if c.kind in SCOPES:
                if c.kind != K.NAMESPACE and c.is_definition() and in_scope(c):
                    class_tables(c, prefix, found)
                walk(c)
            elif in_scope(c) and out_of_line(c):
                where = "%s:%d" % (os.path.relpath(c.location.file.name), c.location.line)
                for m in manglings(c):
                    found.setdefault(m, (where, qualified(c)))

    walk(tu.cursor)
    return found


def class_tables(cls, prefix, found):
    """A class whose key function (its first virtual member neither pure nor inline) is out of
    line has its virtual table and type information in the library; a host deriving from it,
    catching it or casting to it refers to both."""
    for m in cls.get_children():
        if m.kind in (K.CXX_METHOD, K.DESTRUCTOR) and m.is_virtual_method():
            if m.is_pure_virtual_method() or m.is_definition() or m.is_default_method():
                continue
            if out_of_line(m):
                parts = []
                c = cls
                while c is not None and c.kind != K.TRANSLATION_UNIT:
                    parts.append(c.spelling)
                    c = c.semantic_parent
                parts.reverse()
                name = "".join("%d%s" % (len(p), p) for p in parts)
                if len(parts) > 1:
                    name = "N" + name + "E"
                where = "%s:%d" % (os.path.relpath(cls.location.file.name), cls.location.line)
                what = "::".join(parts)
                found.setdefault(prefix + "_ZTV" + name, (where, "vtable for " + what))
                found.setdefault(prefix + "_ZTI" + name, (where, "typeinfo for " + what))
            return


def run(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(cmd), r.stderr))
    return r.stdout


def exported(args):
    if args.kind == "elf":
        out = run([args.tool, "-D", "--defined-only", args.artefact])
        return {re.sub(r"@.*$", "", l.split()[-1]) for l in out.splitlines() if len(l.split()) >= 3}
    out = run([args.tool, "-p", args.artefact])
    table = out.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", table, re.M))


def symbol_prefix(args):
    """What the target puts before every symbol: an underscore on i686, nothing on x86-64."""
    return "_" if any(a.startswith("--target=i686") for a in args.clang_args) else ""


def pe_export_name(symbol, prefix):
    """The name in the DLL's table: no leading underscore of i686, no @N of __stdcall (--kill-at)."""
    if prefix and symbol.startswith(prefix):
        symbol = symbol[len(prefix):]
    return re.sub(r"@\d+$", "", symbol) if not symbol.startswith("_Z") else symbol


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--header", action="append", required=True, help="a header the host includes")
    p.add_argument("--scan", action="append", required=True, help="where declarations count")
    p.add_argument("--artefact", required=True)
    p.add_argument("--kind", choices=["elf", "pe"], required=True)
    p.add_argument("--tool", required=True, help="nm (elf) or objdump (pe)")
    p.add_argument("--implib", help="the import library (pe), checked with --nm")
    p.add_argument("--nm")
    p.add_argument("--expect-missing", action="append", default=[],
                   help="a qualified name that must be reported missing (the check's own test)")
    p.add_argument("clang_args", nargs=argparse.REMAINDER)
    args = p.parse_args()
    if args.clang_args[:1] == ["--"]:
        args.clang_args = args.clang_args[1:]

    decls = declarations(args)
    table = exported(args)
    imports = None
    if args.implib:
        imports = {l.split()[-1] for l in run([args.nm, args.implib]).splitlines() if " I " in l}

    missing = {}
    for sym, (where, name) in sorted(decls.items(), key=lambda kv: kv[1]):
        why = []
        if (pe_export_name(sym, symbol_prefix(args)) if args.kind == "pe" else sym) not in table:
            why.append("not exported")
        if imports is not None and "__imp_" + sym not in imports:
            why.append("not in the import library")
        if why:
            missing.setdefault(name, []).append("%s: %s (%s): %s" % (where, name, sym, ", ".join(why)))

    if args.expect_missing:
        wrong = sorted(set(missing) ^ set(args.expect_missing))
        if wrong:
            sys.exit("the check reported %s, expected %s" % (sorted(missing), sorted(args.expect_missing)))
        print("boundary: the unexported declarations are found: %s" % ", ".join(sorted(missing)))
        return
    if missing:
        sys.exit("declared in a public header but not available to a host:\n" +
                 "\n".join(l for ls in missing.values() for l in ls))
    print("boundary: %d symbols of %d out-of-line declarations are exported" % (
        len(decls), len({v for v in decls.values()})))


if __name__ == "__main__":
    main()
