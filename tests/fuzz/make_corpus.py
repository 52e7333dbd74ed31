#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora in tests/fuzz/corpus/<target>/: a few
valid and edge inputs each. The dispatch seeds use the harness's own input
encoding (indices into its pools), so they are made here rather than by hand.
Run it again after changing a harness's encoding."""
import os, struct
here=os.path.dirname(os.path.abspath(__file__))
root=os.path.join(here,'corpus')
def out(target, name, data):
    d=os.path.join(root,target); os.makedirs(d,exist_ok=True)
    if isinstance(data,str): data=data.encode('latin-1')
    open(os.path.join(d,name),'wb').write(data)

# --- bitmaps
def bmp(width,height,bits,pixels,palette=None,core=False,colours_used=None,offset=None,compression=0,planes=1):
    if core:
        hdr=struct.pack('<IHHHH',12,width,height,planes,bits)
        pal=b''.join(bytes(c[:3]) for c in (palette or []))
    else:
        hdr=struct.pack('<IiiHHIIiiII',40,width,height,planes,bits,compression,len(pixels),2835,2835,
                        colours_used if colours_used is not None else 0,0)
        pal=b''.join(bytes(c[:3])+b'\0' for c in (palette or []))
    off=14+len(hdr)+len(pal) if offset is None else offset
    body=hdr+pal+pixels
    return b'BM'+struct.pack('<IHHI',14+len(body),0,0,off)+body
res=os.path.join(here,'..','..','resources','bitmaps')
for n in ('400','404','450','456'):
    out('fuzz_bmp_decode',n+'.bmp',open(os.path.join(res,n+'.bmp'),'rb').read())
b=open(os.path.join(res,'404.bmp'),'rb').read()
out('fuzz_bmp_decode','404-truncated-pixels.bmp',b[:len(b)-3])
out('fuzz_bmp_decode','404-truncated-palette.bmp',b[:60])
out('fuzz_bmp_decode','404-bad-signature.bmp',b'MB'+b[2:])
out('fuzz_bmp_decode','404-offset-past-end.bmp',b[:10]+struct.pack('<I',len(b)+1)+b[14:])
out('fuzz_bmp_decode','404-rle4.bmp',b[:30]+struct.pack('<I',2)+b[34:])
grey=[(i*16,i*16,i*16) for i in range(16)]
out('fuzz_bmp_decode','1bit-3x2.bmp',bmp(3,2,1,b'\xa0\0\0\0\x40\0\0\0',[(0,0,0),(255,255,255)]))
out('fuzz_bmp_decode','8bit-2x2-3colours.bmp',bmp(2,2,8,b'\x00\x02\0\0\x01\x00\0\0',[(1,2,3),(4,5,6),(7,8,9)],colours_used=3))
out('fuzz_bmp_decode','8bit-index-past-palette.bmp',bmp(2,1,8,b'\x00\x05\0\0',[(1,2,3),(4,5,6)],colours_used=2))
out('fuzz_bmp_decode','24bit-3x3-topdown.bmp',bmp(3,-3,24,(b'\x10\x20\x30'*3+b'\0\0\0')*3))
out('fuzz_bmp_decode','32bit-2x2.bmp',bmp(2,2,32,b'\x01\x02\x03\xff'*4))
out('fuzz_bmp_decode','core-4bit-2x2.bmp',bmp(2,2,4,b'\x12\0\0\0\x34\0\0\0',grey,core=True))
out('fuzz_bmp_decode','zero-width.bmp',bmp(0,2,24,b''))
out('fuzz_bmp_decode','huge-height.bmp',bmp(1,-0x80000000,24,b'\0\0\0\0'))
out('fuzz_bmp_decode','two-planes.bmp',bmp(1,1,24,b'\0\0\0\0',planes=2))

# --- settings: byte 0 even = a settings file, odd = one value read directly
out('fuzz_settings','file-all-values','\0'+'SPEED=2\nSOUND=1\nBSTSCR0=   1500\nBSTLVL0=      3\nBSTSCR1=    900\nBSTLVL1=      2\nBSTSCR2=      0\nBSTLVL2=      0\n')
out('fuzz_settings','file-comments-and-blank','\0'+'# saved by the game\n\nSPEED=0\n#SOUND=1\nSOUND=0\n')
out('fuzz_settings','file-edited-values','\0'+'SPEED=\nSOUND=9\nBSTSCR0=70000\nBSTLVL0=abc\nBSTSCR1=-32769\nSPEED=22\n')
out('fuzz_settings','file-value-with-equals','\0'+'BSTSCR0==12\nBSTLVL0=   +7 x\n')
out('fuzz_settings','file-no-equals','\0'+'SPEED=1\nSOUND\n')
out('fuzz_settings','file-empty-name','\0'+'=1\n')
out('fuzz_settings','file-crlf','\0'+'SPEED=1\r\nSOUND=1\r\n')
out('fuzz_settings','file-no-final-newline','\0'+'SOUND=1')
def value(size,default,flags,stored):
    return bytes([1,size&0xff,len(default),flags])+default+stored
out('fuzz_settings','value-fits',value(8,b'0',1|0xfc,b'   1500\0'))
out('fuzz_settings','value-too-long',value(8,b'0',1|0xfc,b'12345678\0'))
out('fuzz_settings','value-no-nul-exact',value(2,b'1',1|0xfc,b'2\0'[:2][:1]+b'2'))
out('fuzz_settings','value-no-nul-room',value(4,b'1',1,b'2'))
out('fuzz_settings','value-empty',value(2,b'1',1|0xfc,b''))
out('fuzz_settings','value-missing-key',value(2,b'1',0,b'2\0'))
out('fuzz_settings','value-missing-name',value(2,b'1',2,b'2\0'))
out('fuzz_settings','value-zero-size',value(0,b'default',1,b'x\0'))
out('fuzz_settings','value-negative-size',value(-3,b'd',1,b'x\0'))
out('fuzz_settings','value-long-default',value(3,b'a long default text',0,b''))

# --- dispatch: pools as the harness has them (indices)
EV=dict(CREATE=0,DESTROY=1,PAINT=2,CLOSE=3,KEYDOWN=4,KEYUP=5,MENU=6,CLICKED=7,DBLCLK=8,KILLFOCUS=9,
        TIMER=10,INITDIALOG=11,LBUTTON=12,RBUTTON=13,APP=14,APP1=15,BIG=16,MINUS1=17,FOCUSLOST=18)
IT={0:0,32:1,0x41:2,'LEFT':3,'RIGHT':4,'UP':5,'DOWN':6,0x25:7,257:8,258:9,259:10,301:11,106:12,-1:13,32767:14,-32768:15}
MSG=dict(CREATE=0,DESTROY=1,PAINT=2,CLOSE=3,KEYDOWN=4,KEYUP=5,INITDIALOG=6,COMMAND=7,TIMER=8,LBUTTON=9,RBUTTON=10,APP=11,APP1=12,
         KILLFOCUS=21,MENULOOP=22)
SLOT={0:0,1:1,2:2,3:3,4:4,-1:5,5:6,6:7,1000:8,-1000:9,'MIN':10,'MAX':11}
RES={264:0,340:1,273:2,270:3}
DLG={340:0,273:1,270:2,264:3,999:4}
HI={0:0,1:1,2:2,0x200:3,0xFFFF:4}
ACT=dict(RECORD=0,REGISTER=1,END=2,POST=3,SHOW=4)
def tables(rows):
    # rows: 3 tables x 6 rows of (event, item, action, argument)
    data=b''
    for t in range(3):
        for r in range(6):
            ev,it,act,arg=rows[t][r] if r < len(rows[t]) else ('TIMER',0,'RECORD',0)
            data+=bytes([IT[it], ACT[act]+5*arg, EV[ev]])
    return data
def send(dialog,msg,first_hi=0,first_item=0,second=None,slot=0,window=1):
    op=2 if dialog else 0
    d=bytes([op,0,MSG[msg],0,HI[first_hi],IT[first_item]])
    d+=bytes([1])+struct.pack('>I',second&0xffffffff) if second is not None else bytes([0])
    d+=bytes([SLOT[slot],window])
    return d
def register(res,table,count): return bytes([3,RES[res],table,count])
def create(res): return bytes([4,RES[res],2])
def drain(): return bytes([5])
def show(owner,dlg): return bytes([6,SLOT[owner],DLG[dlg]])
def reset(): return bytes([7])
def slotcall(slot,which,item=0,value=0): return bytes([8,SLOT[slot],which,item,value])
main=[('CREATE',0,'POST',14),('APP',0,'RECORD',0),('PAINT',0,'RECORD',0),('CLOSE',0,'RECORD',0),('KEYDOWN','LEFT','RECORD',0),('MENU',259,'SHOW',0)]
dlg=[('INITDIALOG',0,'RECORD',0),('CLICKED',301,'END',1),('CLOSE',0,'END',0),('CLICKED',106,'RECORD',0),('DBLCLK',301,'RECORD',0),('MENU',0,'RECORD',0)]
dup=[('MENU',257,'RECORD',0),('MENU',257,'RECORD',0),('KEYUP','RIGHT','RECORD',0),('LBUTTON',0,'RECORD',0),('DESTROY',0,'REGISTER',1),('APP1',0,'POST',1)]
T=tables([main,dlg,dup])
out('fuzz_dispatch','main-window-start',T+register(264,0,6)+create(264)+drain()+send(False,'PAINT')+send(False,'KEYDOWN',0,0x25)+send(False,'COMMAND',0,259)+send(False,'CLOSE'))
out('fuzz_dispatch','options-dialog',T+register(264,0,6)+register(340,1,6)+create(264)+show(0,340)+send(True,'COMMAND',0,301,second=0x1234,slot=1)+send(True,'COMMAND',0x200,106,slot=1)+send(True,'DESTROY',slot=1))
out('fuzz_dispatch','duplicate-rows-and-mouse',T+register(264,2,6)+send(False,'COMMAND',0,257)+send(False,'LBUTTON',second=0xFFF00010)+send(False,'KEYUP',0,0)+send(False,'DESTROY'))
out('fuzz_dispatch','slots-out-of-range',T+register(264,0,6)+send(False,'PAINT',slot=5)+send(False,'CREATE',slot=-1)+send(True,'INITDIALOG',slot='MIN')+send(False,'APP',slot='MAX')+slotcall(1000,0,0,14)+slotcall(-1,1)+slotcall(5,5,8,7)+slotcall(6,8,12,3)+slotcall(0,8,12,3)+slotcall(0,5,8,7))
out('fuzz_dispatch','full-table',T+b''.join(register(r,i%3,6) for i,r in enumerate([264,340,273,270,264,340]))+send(False,'DESTROY',slot=2)+register(270,1,3)+reset()+register(264,0,0)+send(False,'PAINT'))
focus=[('KEYUP','LEFT','RECORD',0),('KEYUP',0x41,'POST',18),('FOCUSLOST',0,'RECORD',0),('KEYDOWN','LEFT','RECORD',0),('FOCUSLOST',0,'SHOW',0)]
out('fuzz_dispatch','focus-loss-lets-keys-go',tables([focus,dlg,dup])+register(264,0,5)+create(264)+send(False,'KEYDOWN',0,0x25)+send(False,'KEYDOWN',0,0x41)+send(False,'KEYDOWN',0,'RIGHT')+send(False,'KILLFOCUS')+send(False,'KEYDOWN',0,0x41)+send(False,'MENULOOP')+drain()+send(False,'KEYDOWN',0,0x25)+send(False,'CREATE')+send(False,'KILLFOCUS'))
out('fuzz_dispatch','posting-loop',tables([[('APP',0,'POST',14),('CREATE',0,'POST',14)],dlg,dup])+register(264,0,2)+create(264)+drain())

# --- scripts
out('fuzz_script','play','0 options 2 1\n# start moving\n100 keydown left\n250 keyup left\n250 keydown space\n260 keyup space\n400 paint\n1000 menu 257\n5000 close\n')
out('fuzz_script','keys-by-code','0 keydown 37   # left by its code\n\t10\tkeyup\t37\r\n20 keydown 255\n20 keyup 0\n')
out('fuzz_script','dialogs','10 menu 259\n20 menu 260\n30 menu 261\n40 menu 65535\n50 menu 258\n')
out('fuzz_script','time-goes-back','100 paint\n50 paint\n')
out('fuzz_script','bad-key','0 keydown 256\n')
out('fuzz_script','bad-options','0 options 3 0\n')
out('fuzz_script','extra-argument','0 paint now\n')
out('fuzz_script','unknown-event','0 jump\n')
out('fuzz_script','huge-time','999999999999999 paint\n9999999999999999 paint\n')
out('fuzz_script','only-comments','# nothing\n\n   \n#0 paint\n')
out('fuzz_script','nul-byte','0 paint\n1 pa\0int\n')
src=('SPEED=2\nSOUND=1\nBSTSCR0=   1500\nBSTLVL0=      3\nBSTSCR1=    900\nBSTLVL1=      2\nBSTSCR2=      0\nBSTLVL2=      0\n')
out('fuzz_settings','disk-file-all-values','\x02'+src)
out('fuzz_settings','disk-file-bad-line','\x02SPEED=1\nSOUND\x01=1\n')
