! Writes the reference table of formatted number output used by tests/core.
! Each line: kind, edit descriptor, value, then the output between [ and ]
! (or ERR when the run time refuses the descriptor for that value).
!   kind 8 / 4: value is the IEEE bit pattern in hex (16 / 8 digits)
!   kind i:     value is a signed decimal 64-bit integer
program fortran_format_oracle
  use, intrinsic :: ieee_arithmetic
  implicit none
  integer, parameter :: dp = kind(1d0), sp = kind(1.0)
  integer(8) :: seed = 20240607_8
  real(dp), allocatable :: v8(:)
  real(sp), allocatable :: v4(:)
  integer(8), allocatable :: vi(:)

  call build_doubles()
  call build_singles()
  call build_ints()

  ! ---- double precision ----
  call d8('F10.3', 40);   call d8('F12.3', 40);   call d8('F13.3', 20)
  call d8('F12.2', 20);   call d8('F7.5', 20);    call d8('F3.1', 20)
  call d8('F5.2', 20);    call d8('F8.0', 20);    call d8('F3.0', 10)
  call d8('F0.2', 20);    call d8('F0.0', 10);    call d8('F0.5', 20)
  call d8('F25.10', 20);  call d8('F45.30', 10);  call d8('F6.1', 20)
  call d8('F1.0', 5);     call d8('F2.0', 5);     call d8('F4.1', 10)
  call d8('1PF12.3', 20); call d8('-1PF12.3', 20); call d8('2PF12.4', 20)
  call d8('-2PF10.1', 20); call d8('3PF15.3', 20); call d8('-3PF12.2', 10)
  call d8('E12.4', 30);   call d8('E12.4E2', 10); call d8('E15.7E3', 20)
  call d8('E10.3', 20);   call d8('E9.3', 20);    call d8('E8.1', 10)
  call d8('E25.17', 20);  call d8('E12.4E1', 10); call d8('E10.3E0', 10)
  call d8('E12.4E4', 10)
  call d8('1PE12.4', 20); call d8('2PE12.4', 20); call d8('3PE12.4', 10)
  call d8('-1PE12.4', 20); call d8('-2PE12.4', 10); call d8('5PE12.4', 5)
  call d8('-4PE12.4', 0); call d8('1PE15.7E2', 20); call d8('0PE14.6E3', 10)
  call d8('D12.4', 20);   call d8('D15.7', 10);   call d8('1PD15.7', 20)
  call d8('D10.3E2', 0)
  call d8('ES12.4', 30);  call d8('ES15.7E2', 20); call d8('ES10.3E3', 10)
  call d8('ES9.2', 10);   call d8('2PES12.4', 10); call d8('ES12.0', 10)
  call d8('EN12.3', 30);  call d8('EN15.5E3', 20); call d8('EN10.2', 10)
  call d8('EN12.0', 10);  call d8('EN9.1', 10)
  call d8('G15.7', 30);   call d8('G15.7E2', 20); call d8('1PG15.7E2', 60)
  call d8('1PG15.8E2', 30); call d8('1PG20.11E3', 30); call d8('1PG20.15E3', 10)
  call d8('G12.4', 20);   call d8('G10.3', 20);   call d8('G10.3E1', 10)
  call d8('-1PG15.7', 20); call d8('2PG15.7', 20); call d8('3PG15.7', 10)
  call d8('-2PG15.7', 10); call d8('G8.1', 20);   call d8('G14.6E3', 20)
  call d8('1PG13.6', 20); call d8('G25.17', 20);  call d8('G10.0', 0)
  call d8('G0', 40);      call d8('G0.3', 20);    call d8('G0.10', 20)
  call d8('G0.1', 10);    call d8('1PG0.5', 5)
  ! descriptors at the edge of what the run time accepts
  call dfew('E7.0');  call dfew('1PE7.0'); call dfew('E0.3'); call dfew('ES0.3')
  call dfew('EN0.3'); call dfew('D0.3');  
  call dfew('G10');   call dfew('F5');     call dfew('1PF0.3'); call dfew('G0.3E2')
  call dfew('-1PG0.5'); call dfew('0PG15.7E2'); call dfew('G12.4E0'); call dfew('E12.4E0')
  call dfew('G0.0');  call dfew('F0.0');   call dfew('E10.0'); call dfew('2PE10.0')
  call dfew('G3.1');  call dfew('G4.1');   call dfew('G5.1');  call dfew('G5.2E1')
  call dfew('G6.2E1'); call dfew('G7.2E1'); call dfew('1PG6.1'); call dfew('EN6.1')
  ! G with d = 0 and a scale factor; G scale factors that act only in the exponent form;
  ! minimal width with an exponent too wide for its digits
  call dfew('1PG7.0'); call dfew('G7.0'); call dfew('1PG10.0E2'); call dfew('2PG8.0')
  call dfew('4PG10.2'); call dfew('-2PG10.2'); call dfew('9PG12.3E2')
  call dfew('E0.3E1'); call dfew('ES0.3E1'); call dfew('EN0.3E1'); call dfew('G0.3E1')
  call dfew('1PE0.3E1'); call dfew('E0.5E2')
  call out8('E0.3E1', 1e10_dp); call out8('E0.3E1', -1e10_dp); call out8('E0.5E1', 1e100_dp)
  call out8('EN0.3E1', 1e100_dp); call out8('EN0.3E1', -1e-100_dp); call out8('E0.3E2', 1e100_dp)
  ! long fixed output for huge values
  call d8h('F320.5');     call d8h('F0.3')

  ! ---- single precision ----
  call d4('1PG15.7E2', 60); call d4('1PG15.8E2', 40); call d4('G0', 40)
  call d4('G0.5', 20);  call d4('F10.3', 30); call d4('F12.2', 20)
  call d4('F0.3', 20);  call d4('E12.4', 30); call d4('ES12.5', 20)
  call d4('EN12.3', 20); call d4('1PE14.6', 20); call d4('G12.5', 20)
  call d4('G15.7', 20); call d4('D12.4', 10); call d4('-1PF12.4', 10)
  call d4('2PG13.5', 10); call d4('E10.3E3', 10)

  ! ---- integers ----
  call di('I0');  call di('I5');  call di('I10'); call di('I5.3')
  call di('I3');  call di('I5.0'); call di('I0.3'); call di('I1')
  call di('I20'); call di('I12.12'); call di('I2'); call di('I0.0')
  call di('I4.4'); call di('I21.20')
  call di('I2.5')

contains

  ! Park-Miller minimal standard generator: reproducible across compilers.
  integer(8) function nextr()
    seed = mod(seed * 48271_8, 2147483647_8)
    nextr = seed
  end function

  real(dp) function unif()
    unif = real(nextr(), dp) / 2147483647.0_dp
  end function

  subroutine push8(x)
    real(dp), intent(in) :: x
    v8 = [v8, x]
  end subroutine

  subroutine build_doubles()
    integer :: k, j
    real(dp) :: x, p
    allocate(v8(0))
    ! fixed special values first: every descriptor sees these
    call push8(0.0_dp); call push8(-0.0_dp)
    call push8(ieee_value(1.0_dp, ieee_quiet_nan))
    call push8(ieee_value(1.0_dp, ieee_positive_inf))
    call push8(ieee_value(1.0_dp, ieee_negative_inf))
    call push8(1.0_dp); call push8(-1.0_dp); call push8(1.5_dp); call push8(-2.0_dp)
    call push8(0.95_dp); call push8(0.05_dp); call push8(9.9999995_dp)
    call push8(0.25_dp); call push8(0.125_dp); call push8(2.5_dp); call push8(0.5_dp)
    call push8(123.456_dp); call push8(1234567.0_dp); call push8(12345678.0_dp)
    call push8(9.5_dp); call push8(99.5_dp); call push8(-0.0005_dp); call push8(0.0995_dp)
    call push8(0.09999999_dp); call push8(999.96_dp); call push8(0.35_dp); call push8(1e300_dp)
    call push8(-1e300_dp); call push8(1e-300_dp); call push8(huge(1.0_dp))
    call push8(tiny(1.0_dp)); call push8(1e-310_dp); call push8(4.9406564584124654e-324_dp)
    call push8(1e100_dp); call push8(-1e-100_dp); call push8(0.1_dp); call push8(1e23_dp)
    call push8(3.14159_dp); call push8(12.5_dp); call push8(1.0e-6_dp); call push8(80.0_dp)
    call push8(9999999.5_dp); call push8(99999995.0_dp); call push8(0.099999995_dp)
    call push8(1234.567_dp); call push8(-12345.678_dp); call push8(0.375_dp); call push8(1.0e-5_dp)
    ! powers of ten from 1e-40 to 1e40 and their neighbours, alternating signs
    do k = -40, 40
      p = 10.0_dp ** k
      call push8(p)
      call push8(nearest(p, -1.0_dp))
      call push8(-nearest(p, 1.0_dp))
    end do
    ! exact halfway cases in decimal and their neighbours
    do k = 1, 30
      j = int(unif() * 4)
      x = (real(int(unif() * 100000), dp) * 2 + 1) / 2.0_dp ** (j + 1)
      call push8(x); call push8(nearest(x, 1.0_dp)); call push8(-nearest(x, -1.0_dp))
    end do
    ! random values over 1e-40 .. 1e40
    do k = 1, 400
      x = (1.0_dp + 9.0_dp * unif()) * 10.0_dp ** (int(unif() * 81) - 40)
      if (unif() < 0.3_dp) x = -x
      call push8(x)
    end do
  end subroutine

  subroutine build_singles()
    integer :: k
    real(sp) :: x, p
    allocate(v4(0))
    v4 = [0.0_sp, -0.0_sp, ieee_value(1.0_sp, ieee_quiet_nan), &
          ieee_value(1.0_sp, ieee_positive_inf), ieee_value(1.0_sp, ieee_negative_inf), &
          1.0_sp, -1.0_sp, 1.5_sp, 0.05_sp, 0.95_sp, 9.9999995_sp, 1234567.0_sp, 12345678.0_sp, &
          123.456_sp, 0.25_sp, 2.5_sp, huge(1.0_sp), -huge(1.0_sp), tiny(1.0_sp), 1e-40_sp, &
          nearest(0.0_sp, 1.0_sp), 0.1_sp, 80.0_sp, 1.0e-6_sp, 9999999.5_sp, 0.099999994_sp, 99999990.0_sp, &
          3.14159_sp, -2.0_sp, 1e10_sp, 1e30_sp, -1e-30_sp]
    do k = -40, 38
      p = 10.0_sp ** k
      v4 = [v4, p, nearest(p, -1.0_sp), -nearest(p, 1.0_sp)]
    end do
    do k = 1, 300
      x = real((1.0_dp + 9.0_dp * unif()) * 10.0_dp ** (int(unif() * 77) - 38), sp)
      if (unif() < 0.3_dp) x = -x
      v4 = [v4, x]
    end do
  end subroutine

  subroutine build_ints()
    integer :: k
    vi = [0_8, 1_8, -1_8, 5_8, -5_8, 12_8, -12_8, 99_8, -99_8, 100_8, 999_8, 12345_8, -12345_8, &
          99999_8, 100000_8, 2147483647_8, -2147483647_8 - 1, huge(1_8), -huge(1_8), -huge(1_8) - 1, &
          1000000000_8, -1000000000000_8]
    do k = 1, 40
      vi = [vi, (nextr() - 1073741823_8) * int(10.0_dp ** int(unif() * 9), 8)]
    end do
  end subroutine

  ! The fixed specials (first nfix) plus nrand further values chosen at random.
  subroutine d8(desc, nrand)
    character(*), intent(in) :: desc
    integer, intent(in) :: nrand
    integer, parameter :: nfix = 50
    integer :: k
    do k = 1, nfix
      call out8(desc, v8(k))
    end do
    do k = 1, nrand
      call out8(desc, v8(nfix + 1 + int(unif() * (size(v8) - nfix - 1))))
    end do
  end subroutine

  subroutine dfew(desc)
    character(*), intent(in) :: desc
    call out8(desc, 0.0_dp); call out8(desc, 1.5_dp); call out8(desc, 0.05_dp)
    call out8(desc, 1e5_dp); call out8(desc, -2.5_dp); call out8(desc, 0.95_dp)
    call out8(desc, 123.456_dp); call out8(desc, -1e-30_dp)
  end subroutine

  subroutine d8h(desc)
    character(*), intent(in) :: desc
    call out8(desc, 1e300_dp); call out8(desc, -huge(1.0_dp)); call out8(desc, 1e22_dp)
    call out8(desc, 4.9406564584124654e-324_dp)
  end subroutine

  subroutine d4(desc, nrand)
    character(*), intent(in) :: desc
    integer, intent(in) :: nrand
    integer, parameter :: nfix = 32
    integer :: k
    do k = 1, nfix
      call out4(desc, v4(k))
    end do
    do k = 1, nrand
      call out4(desc, v4(nfix + 1 + int(unif() * (size(v4) - nfix - 1))))
    end do
  end subroutine

  subroutine di(desc)
    character(*), intent(in) :: desc
    integer :: k, ios
    character(len=600) :: fmt, o
    write(fmt, '("(",A,",""|"")")') desc
    do k = 1, size(vi)
      write(o, fmt, iostat=ios) vi(k)
      call emit('i ' // desc, i8str(vi(k)), o, ios)
    end do
  end subroutine

  function i8str(n) result(s)
    integer(8), intent(in) :: n
    character(len=:), allocatable :: s
    character(len=24) :: b
    write(b, '(I0)') n
    s = trim(b)
  end function

  subroutine out8(desc, x)
    character(*), intent(in) :: desc
    real(dp), intent(in) :: x
    character(len=600) :: fmt, o
    character(len=16) :: h
    integer :: ios
    write(fmt, '("(",A,",""|"")")') desc
    write(o, fmt, iostat=ios) x
    write(h, '(Z16.16)') transfer(x, 0_8)
    call emit('8 ' // desc, h, o, ios)
  end subroutine

  subroutine out4(desc, x)
    character(*), intent(in) :: desc
    real(sp), intent(in) :: x
    character(len=600) :: fmt, o
    character(len=8) :: h
    integer :: ios
    write(fmt, '("(",A,",""|"")")') desc
    write(o, fmt, iostat=ios) x
    write(h, '(Z8.8)') transfer(x, 0)
    call emit('4 ' // desc, h, o, ios)
  end subroutine

  subroutine emit(head, val, o, ios)
    character(*), intent(in) :: head, val, o
    integer, intent(in) :: ios
    if (ios /= 0) then
      write(*, '(A)') head // ' ' // val // ' ERR'
    else
      write(*, '(A)') head // ' ' // val // ' [' // o(1:index(o, '|', back=.true.) - 1) // ']'
    end if
  end subroutine

end program fortran_format_oracle
