#!/usr/bin/env python3
"""Writes the importer test fixtures of this folder. Run from anywhere; needs qpdf for the encrypted files."""
import os
import subprocess
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def pdf(name, pages, info=None):
    """A minimal PDF: one Helvetica text line per entry of each page's list."""
    objects = []

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages_obj = add(None)
    font = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    kids = []
    for lines in pages:
        ops = []
        y = 720
        for line in lines:
            text = line.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
            ops.append(f"BT /F1 12 Tf 72 {y} Td ({text}) Tj ET")
            y -= 16
        stream = "\n".join(ops).encode("latin-1")
        content = add(b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream")
        kids.append(add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R >>"
                         % (pages_obj, font, content)).encode()))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages_obj
    objects[pages_obj - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(f"{k} 0 R" for k in kids), len(kids))).encode()
    info_obj = None
    if info:
        entries = " ".join(f"/{k} ({v})" for k, v in info.items())
        info_obj = add(f"<< {entries} >>".encode("latin-1"))
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    trailer = "<< /Size %d /Root %d 0 R" % (len(objects) + 1, catalog)
    if info_obj:
        trailer += " /Info %d 0 R" % info_obj
    out += ("trailer\n" + trailer + " >>\nstartxref\n%d\n%%%%EOF\n" % xref).encode()
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(out)


def letters(n, seed=0):
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return "".join(alphabet[(seed + i) % 26] for i in range(n))


def write_zip(name, entries):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)


W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def docx_document(body):
    return f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W}><w:body>{body}<w:sectPr/></w:body></w:document>'


CORE = ('<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties '
        'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>{title}</dc:title><dc:creator>{creator}</dc:creator></cp:coreProperties>')

CONTAINER = ('<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
             '<rootfiles><rootfile full-path="{path}" media-type="application/oebps-package+xml"/></rootfiles></container>')


def xhtml(title, body):
    return (f'<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>{title}</title>'
            f'</head><body>{body}</body></html>')


def main():
    # PDF text layers and metadata.
    pdf("on_the_incarnation.pdf", [["In the beginning was the Word", "and the Word was with God, and the Word was God."],
                                   ["Grace and peace to you", "from God our Father and the Lord Jesus Christ."]],
        info={"Title": "On the Incarnation", "Author": "Athanasius of Alexandria"})
    pdf("Confessions.vol1.pdf", [["Great art thou, O Lord, and greatly to be praised"]])
    # Thresholds of the scan check: max(80, 20 x pages) trimmed characters.
    pdf("sparse_10_pages_150.pdf", [[letters(15, i)] for i in range(10)])
    pdf("sparse_10_pages_200.pdf", [[letters(20, i)] for i in range(10)])
    pdf("sparse_10_pages_199.pdf", [[letters(20 if i else 19, i)] for i in range(10)])
    pdf("sparse_2_pages_85.pdf", [[letters(43)], [letters(42, 3)]])
    pdf("sparse_2_pages_79.pdf", [[letters(40)], [letters(39, 3)]])
    pdf("no_pages.pdf", [])
    src = os.path.join(HERE, "on_the_incarnation.pdf")
    subprocess.run(["qpdf", "--encrypt", "secret", "owner-secret", "256", "--", src,
                    os.path.join(HERE, "encrypted.pdf")], check=True)
    subprocess.run(["qpdf", "--encrypt", "", "owner-secret", "256", "--", src,
                    os.path.join(HERE, "owner_password_only.pdf")], check=True)
    with open(src, "rb") as f:
        whole = f.read()
    with open(os.path.join(HERE, "truncated.pdf"), "wb") as f:
        f.write(whole[:400])
    with open(os.path.join(HERE, "not_a_pdf.pdf"), "wb") as f:
        f.write(b"This is a plain text file that only pretends to be a PDF.\n" * 4)

    # DOCX: body paragraphs only; tables and text boxes are not read.
    body = ('<w:p><w:r><w:t>First paragraph</w:t></w:r></w:p>'
            '<w:p/>'
            '<w:p><w:r><w:t xml:space="preserve">   </w:t></w:r></w:p>'
            '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t xml:space="preserve">Second </w:t></w:r>'
            '<w:hyperlink><w:r><w:t>linked</w:t></w:r></w:hyperlink><w:r><w:tab/><w:t>text</w:t></w:r></w:p>'
            '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>TABLE TEXT</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'
            '<w:p><w:r><w:t xml:space="preserve">  Kept as written  </w:t></w:r><w:r><w:drawing><wps:txbx xmlns:wps="x">'
            '<w:txbxContent><w:p><w:r><w:t>BOX TEXT</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></w:r></w:p>')
    write_zip("city_of_god_draft.docx", [
        ("[Content_Types].xml", "<Types/>"),
        ("word/document.xml", docx_document(body)),
        ("docProps/core.xml", CORE.format(title="The City of God", creator="Augustine of Hippo")),
    ])
    write_zip("untitled.docx", [("word/document.xml", docx_document('<w:p><w:r><w:t>Only text</w:t></w:r></w:p>'))])
    write_zip("table_only.docx", [("word/document.xml", docx_document(
        '<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>'))])
    write_zip("zip_without_document.docx", [("hello.txt", "not a word document")])
    write_zip("broken_xml.docx", [("word/document.xml", "<w:document><w:body><w:p>")])

    # EPUB: spine order, first Dublin Core title, nav document left out.
    opf = ('<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
           '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Letters to Friends</dc:title>'
           '<dc:title>Second title</dc:title><dc:creator>Jerome</dc:creator></metadata>'
           '<manifest><item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>'
           '<item id="c2" href="text/chapter%202.xhtml" media-type="application/xhtml+xml"/>'
           '<item id="c1" href="text/chapter1.xhtml" media-type="application/xhtml+xml"/>'
           '<item id="css" href="style.css" media-type="text/css"/></manifest>'
           '<spine><itemref idref="c1"/><itemref idref="c2"/></spine></package>')
    write_zip("letters.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format(path="OEBPS/content.opf")),
        ("OEBPS/content.opf", opf),
        ("OEBPS/nav.xhtml", xhtml("Contents", "<nav><ol><li>One</li></ol></nav>")),
        ("OEBPS/text/chapter1.xhtml", xhtml("Chapter One", "<h1>Letter I</h1><p>  To Heliodorus,\n greetings. </p>")),
        ("OEBPS/text/chapter 2.xhtml", xhtml("Chapter Two", "<p>To <b>Nepotian</b></p><script>var x = 1;</script>")),
        ("OEBPS/style.css", "p { margin: 0 }"),
    ])
    write_zip("untitled.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format(path="content.opf")),
        ("content.opf", '<package><metadata/><manifest><item id="a" href="a.xhtml" media-type="application/xhtml+xml"/>'
                        '</manifest><spine><itemref idref="a"/></spine></package>'),
        ("a.xhtml", xhtml("", "<p>Alpha</p>")),
    ])
    write_zip("no_package.epub", [
        ("mimetype", "application/epub+zip"),
        ("META-INF/container.xml", CONTAINER.format(path="OEBPS/content.opf")),
    ])
    write_zip("no_container.epub", [("mimetype", "application/epub+zip"), ("OEBPS/content.opf", "<package/>")])

    # Plain sources for the mutation tests.
    with open(os.path.join(HERE, "sermon.html"), "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"><title>On Charity</title>'
                '<style>p { margin: 0 }</style></head><body><h1>On Charity</h1>'
                '<p class="lead">Charity suffereth long, and is <i>kind</i>; charity envieth not.</p>'
                '<!-- note --><ul><li>Faith</li><li>Hope</li><li>Caf\u00e9 \u2014 love</li></ul>'
                '<table><tr><td>One</td><td>Two</td></tr></table><script>var x = "<p>";</script></body></html>\n')
    with open(os.path.join(HERE, "rule.txt"), "w", encoding="utf-8") as f:
        f.write("\ufeffThe Rule\n\nListen, my son, to the precepts of the master \u2014 "
                + "and incline the ear of thy heart. " * 80 + "\n\u00c9p\u00eetre \U0001F54A end\n")
    with open(os.path.join(HERE, "outline.md"), "w", encoding="utf-8") as f:
        f.write("# Outline\n\n## Part *one*\n\n- [link](http://example.org) `code`\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                "```\nfenced <b>block</b>\n```\n")


if __name__ == "__main__":
    main()
